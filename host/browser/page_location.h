// The location object of a page window: reading gives the browser's address; setting href
// or hash (or calling assign or replace) queues a navigation of that browser, and reload a
// refresh, so that they happen after the running script. replace takes the place of the
// current entry of the travel log.
#pragma once

#include "host/browser/travel_log.h"
#include "host/dom/dispatch_members.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/interfaces/exdisp.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {

class WebBrowserObject;

class PageLocation : public com::ComObjectRoot<com::ApartmentThreaded>,
                     public dom::DispatchImpl<PageLocation, IHTMLLocation> {
 public:
  using Interfaces = com::InterfaceList<IHTMLLocation, IDispatch>;

  explicit PageLocation(WebBrowserObject* browser);
  static com::ComPtr<IHTMLLocation> Create(WebBrowserObject* browser);

  HRESULT put_href(BSTR href) override;
  HRESULT get_href(BSTR* href) override;
  HRESULT reload(VARIANT_BOOL force) override;
  HRESULT toString(BSTR* text) override;

  static std::span<const dom::DispatchMember> Members();
  static constexpr bool kIndexable = false;
  IDispatch* DispatchSelf() { return static_cast<IHTMLLocation*>(this); }
  HRESULT InvokeMember(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result);

 private:
  HRESULT Navigate(const VARIANT* address, HistoryStep how);
  HRESULT NavigateToFragment(const VARIANT* fragment);

  WebBrowserObject& Browser() const;

  com::ComPtr<IWebBrowser2> m_browser;
};

}  // namespace ombrix::host
