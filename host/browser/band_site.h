// The site that the browser gives an Explorer bar: its window (the client of the bar along
// the bottom of the frame), focus notifications (passed to the browser window), and the
// browser's services (SID_SWebBrowserApp gives the top-level browser).
#pragma once

#include <functional>

#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/com/ole_window.h"
#include "platform/com/service_provider.h"
#include "platform/interfaces/exdisp.h"
#include "platform/interfaces/shlobj.h"

namespace ombrix::host {

class BandSite : public com::ComObjectRoot<com::ApartmentThreaded>,
                 public IOleWindow,
                 public IInputObjectSite,
                 public IServiceProvider {
 public:
  using Interfaces = com::InterfaceList<IOleWindow, IInputObjectSite, IServiceProvider>;

  using FocusChange = std::function<void(IUnknown* band, BOOL setFocus)>;

  BandSite(HWND window, IWebBrowser2* browser, FocusChange focusChange)
      : m_window(window), m_browser(browser), m_focusChange(std::move(focusChange)) {}
  static com::ComPtr<IUnknown> Create(HWND window, IWebBrowser2* browser, FocusChange focusChange);

  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
  HRESULT OnFocusChangeIS(IUnknown* band, BOOL setFocus) override;
  HRESULT QueryService(REFGUID service, REFIID iid, void** object) override;

 private:
  HWND m_window;
  com::ComPtr<IWebBrowser2> m_browser;
  FocusChange m_focusChange;
};

}  // namespace ombrix::host
