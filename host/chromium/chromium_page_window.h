// The window object of a page or frame shown by chromium: IHTMLWindow2 with expandos
// (IDispatchEx). What COM puts there stays on the host's side, and an object put there is
// also made callable by the page's scripts under that name (the engine's native objects);
// execScript runs in the page's frame through the engine. The frame structure (frames,
// parent, top, document) is the browser objects'.
//
// Thread: the window's thread. Not implemented: location, alert and timers (the page's own
// are chromium's).
#pragma once

#include <map>
#include <string>

#include "host/browser/page_window_base.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_ex.h"
#include "platform/com/object.h"
#include "platform/framework/com_variant.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {
class WebBrowserObject;
}

namespace ombrix::host::chromium {

class ChromiumPageEngine;

class ChromiumPageWindow : public com::ComObjectRoot<com::ApartmentThreaded>, public PageWindowBase {
 public:
  using Interfaces = com::InterfaceList<IHTMLWindow2, IHTMLFramesCollection2, com::Via<IDispatch, IHTMLWindow2>,
                                        IDispatchEx>;

  ChromiumPageWindow(ChromiumPageEngine& engine, WebBrowserObject& browser, IHTMLDocument2* document);
  ~ChromiumPageWindow();
  static ChromiumPageWindow* From(IHTMLWindow2* window) { return static_cast<ChromiumPageWindow*>(window); }

  WebBrowserObject* browser() const { return m_browser; }
  // The object put under that name, if any.
  com::ComPtr<IDispatch> NativeObject(std::u16string_view name) const;
  // The page is gone: no more calls reach the engine.
  void Close();

  // IDispatch
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;
  // IDispatchEx
  HRESULT InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   IServiceProvider* caller) override;
  // IHTMLWindow2
  HRESULT get_location(IHTMLLocation** location) override;
  HRESULT alert(BSTR) override { return E_NOTIMPL; }
  HRESULT setTimeout(BSTR, LONG, VARIANT*, LONG*) override { return E_NOTIMPL; }
  HRESULT clearTimeout(LONG) override { return E_NOTIMPL; }
  HRESULT execScript(BSTR code, BSTR language, VARIANT* result) override;

 private:
  HRESULT FindName(std::u16string_view name, bool ensure, DISPID* id) override;

  ChromiumPageEngine* m_engine;            // cleared by Close
  std::map<DISPID, CComVariant> m_values;  // what was put under a name
};

}  // namespace ombrix::host::chromium
