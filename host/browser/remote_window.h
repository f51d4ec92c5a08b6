// Another browser window as the scripts of this one see it: the window a script opened
// (window.open's answer) or the window that opened this one (opener). The two run on threads
// of their own, so only what crosses threads safely is offered: closed, close(), focus(),
// blur(), name, and location (its href read and set, assign, replace, reload), each a call
// the other window's thread carries out in a task of its own. Its document stays out of reach.
//
// Thread: the holder's; the window it stands for outlives it (an opener joins the threads of
// the windows it opened before it goes).
#pragma once

#include <span>
#include <string>

#include "host/browser/travel_log.h"
#include "host/dom/dispatch_members.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"

namespace ombrix::host {

class BrowserWindow;

class RemoteWindow : public com::ComObjectRoot<com::ApartmentThreaded>, public dom::DispatchImpl<RemoteWindow, IDispatch> {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  explicit RemoteWindow(BrowserWindow& window) : m_window(window) {}
  static com::ComPtr<IDispatch> Create(BrowserWindow& window);

  static std::span<const dom::DispatchMember> Members();
  static constexpr bool kIndexable = false;
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  HRESULT Navigate(const VARIANT* address, HistoryStep how);

  BrowserWindow& m_window;
  com::ComPtr<IDispatch> m_location;  // made on first use
};

// The location of a RemoteWindow.
class RemoteLocation : public com::ComObjectRoot<com::ApartmentThreaded>,
                       public dom::DispatchImpl<RemoteLocation, IDispatch> {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  explicit RemoteLocation(BrowserWindow& window) : m_window(window) {}
  static com::ComPtr<IDispatch> Create(BrowserWindow& window);

  static std::span<const dom::DispatchMember> Members();
  static constexpr bool kIndexable = false;
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  BrowserWindow& m_window;
};

}  // namespace ombrix::host
