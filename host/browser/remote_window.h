// Another browser window as the scripts of this one (the holder) see it: the window a script
// opened (window.open's answer) or the window that opened this one (opener). The two run on
// threads of their own. closed, close(), focus(), blur(), name, postMessage and location (its
// href set, assign, replace, reload, and read while both pages have one origin) are its own,
// each a call the other window's thread carries out in a task of its own; every other name is
// the other window's page's (its document, its globals), called on that window's thread
// while both pages have one origin (cross_thread_call.h), a permission error across origins.
//
// Thread: the holder's; the window it stands for outlives it (an opener joins the threads of
// the windows it opened before it goes).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/browser/travel_log.h"
#include "host/dom/dispatch_members.h"
#include "host/script/host_com_module.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"

namespace ombrix::host {

class BrowserWindow;

// What both share: an object of the holder's thread standing for a part of another window.
template <class Derived>
class RemoteObject : public com::ComObjectRoot<com::ApartmentThreaded>, public dom::DispatchImpl<Derived, IDispatch> {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;
  static constexpr bool kIndexable = false;

  RemoteObject(BrowserWindow& window, BrowserWindow& holder) : m_window(window), m_holder(holder) {}
  static com::ComPtr<IDispatch> Create(BrowserWindow& window, BrowserWindow& holder) {
    com::ComPtr<IDispatch> made;
    com::ComObject<Derived>::CreateInstance(hostComModule(), nullptr, IID_IDispatch, made.ReleaseAndGetVoidAddress(),
                                            window, holder);
    return made;
  }

 protected:
  BrowserWindow& m_window;
  BrowserWindow& m_holder;
};

class RemoteWindow : public RemoteObject<RemoteWindow> {
 public:
  using RemoteObject::RemoteObject;
  static std::span<const dom::DispatchMember> Members();
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
  // Its own members, then the page's names.
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

 private:
  com::ComPtr<IDispatch> m_location;  // made on first use
  std::vector<std::u16string> m_pageNames;  // the page's names asked for, by id from kFirstPageName
};

// The location of a RemoteWindow.
class RemoteLocation : public RemoteObject<RemoteLocation> {
 public:
  using RemoteObject::RemoteObject;
  static std::span<const dom::DispatchMember> Members();
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);
};

}  // namespace ombrix::host
