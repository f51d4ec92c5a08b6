/*
 * Create builds a COM object that keeps the window, the browser and the focus callback it is
 * given, and the interface methods answer from those three. Service requests are handed on to the
 * browser; focus changes go to the callback, if there is one.
 */
#include "host/browser/band_site.h"

#include "host/script/host_com_module.h"

namespace ombrix::host {

com::ComPtr<IUnknown> BandSite::Create(HWND window, IWebBrowser2* browser, FocusChange focusChange) {
  com::ComPtr<IUnknown> site;
  com::ComObject<BandSite>::CreateInstance(hostComModule(), nullptr, IID_IUnknown, site.ReleaseAndGetVoidAddress(),
                                           window, browser, std::move(focusChange));
  return site;
}

HRESULT BandSite::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = m_window;
  return S_OK;
}

HRESULT BandSite::OnFocusChangeIS(IUnknown* band, BOOL setFocus) {
  if (m_focusChange) m_focusChange(band, setFocus);
  return S_OK;
}

HRESULT BandSite::QueryService(REFGUID service, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // A browser without IServiceProvider gives E_NOINTERFACE, with the caller's pointer already
  // cleared.
  com::ComPtr<IServiceProvider> provider = m_browser.As<IServiceProvider>();
  return provider ? provider->QueryService(service, iid, object) : E_NOINTERFACE;
}

}  // namespace ombrix::host
