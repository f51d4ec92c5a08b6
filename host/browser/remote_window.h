// Another browser window as the scripts of this one (the holder) see it: the window a script
// opened (window.open's answer) or the window that opened this one (opener). The two run on
// threads of their own, so only what crosses threads safely is offered: closed, close(),
// focus(), blur(), name, and location (its href set, assign, replace, reload, and read while
// both pages have one origin), each a call the other window's thread carries out in a task
// of its own. Its document stays out of reach.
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

  RemoteWindow(BrowserWindow& window, BrowserWindow& holder) : m_window(window), m_holder(holder) {}
  static com::ComPtr<IDispatch> Create(BrowserWindow& window, BrowserWindow& holder);

  static std::span<const dom::DispatchMember> Members();
  static constexpr bool kIndexable = false;
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  BrowserWindow& m_window;
  BrowserWindow& m_holder;
  com::ComPtr<IDispatch> m_location;  // made on first use
};

// The location of a RemoteWindow.
class RemoteLocation : public com::ComObjectRoot<com::ApartmentThreaded>,
                       public dom::DispatchImpl<RemoteLocation, IDispatch> {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  RemoteLocation(BrowserWindow& window, BrowserWindow& holder) : m_window(window), m_holder(holder) {}
  static com::ComPtr<IDispatch> Create(BrowserWindow& window, BrowserWindow& holder);

  static std::span<const dom::DispatchMember> Members();
  static constexpr bool kIndexable = false;
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  BrowserWindow& m_window;
  BrowserWindow& m_holder;
};

}  // namespace ombrix::host
