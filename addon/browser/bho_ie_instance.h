// CBHOIEInstance, the browser helper object: one per browser window, on its user-interface
// thread. It owns the window's page record and notifier bar, receives the browser's events,
// puts the console into every page and files every console entry and captured error.
#pragma once

#include <memory>

#include "addon/browser/bho_ie_instance_interface.h"
#include "addon/browser/pellix_event_manager.h"
#include "addon/console/entry_sink.h"
#include "addon/module/page_info.h"
#include "addon/module/type_library.h"
#include "addon/panel/dialog_panel_notifier.h"
#include "platform/com/dispatch_impl.h"
#include "platform/com/object.h"
#include "platform/com/object_with_site.h"

using BHOIEInstanceDispatch = ombrix::com::DispatchImpl<IBHOIEInstance, g_typeLibrary>;

// The browser property under which the helper object is put (a boolean true while it is
// loaded), by which the panel tells whether the helper object runs in its window.
inline constexpr char16_t kHelperObjectProperty[] = u"OMBRIX.BHO";

class CBHOIEInstance : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                       public IObjectWithSite,
                       public BHOIEInstanceDispatch,
                       public IPellixEvents,
                       public CPellixEventManager,
                       public IEntrySink {
 public:
  using Interfaces =
      ombrix::com::InterfaceList<IObjectWithSite, IBHOIEInstance, ombrix::com::Via<IDispatch, IBHOIEInstance>>;

  CBHOIEInstance();
  ~CBHOIEInstance() override;
  HRESULT FinalConstruct();

  // IObjectWithSite
  HRESULT SetSite(IUnknown* site) override;
  HRESULT GetSite(REFIID iid, void** site) override;

  // The sink of the browser's DWebBrowserEvents2.
  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

  // IEntrySink: files a console entry or an error and updates the notifier and the band.
  void AddEntry(std::unique_ptr<CJSErrorInfo> entry) override;
  void RefreshCounts();
  void SlideIn();

  IWebBrowser2* WebBrowser() const { return m_spWebBrowser.Get(); }
  const CJSPageInfo* PageInfo() const { return m_pPageInfo; }
  const CDialogPanelNotifier& Notifier() const { return m_notifier; }

  // IPellixEvents
  void OnPageNavigateBegin(IDispatch* frame, const std::u16string& url) override;
  void OnPageNavigateComplete(IDispatch* frame, const std::u16string& url) override;
  void OnFrameNavigateBegin(IDispatch* frame, const std::u16string& url, const std::u16string& path) override;
  void OnFrameNavigateComplete(IDispatch* frame, const std::u16string& url) override;
  void OnPageRefreshBegin(IDispatch* frame, const std::u16string& url) override;
  void OnPageRefreshComplete() override;
  void OnFrameRefreshBegin(IDispatch* frame, const std::u16string& url, const std::u16string& path) override;
  void OnFrameRefreshComplete() override;
  void OnReserved() override {}

 private:
  void Detach();
  void ConnectEvents();
  void CreateNotifier();
  void SetPageState(INT state, bool clearEntries);
  void CloseBandOnce();
  void Inject();
  IUnknown* Identity();
  // The band's object as the browser keeps it, or null.
  ombrix::com::ComPtr<IUnknown> OpenBand() const;
  // Asks an open band to refresh its panel.
  static void UpdateBand(IUnknown* band);

  ombrix::com::ComPtr<IUnknown> m_spSite;
  CDialogPanelNotifier m_notifier;
  bool m_bDocViewFound = false;
  HWND m_hHostWindow = nullptr;
  CJSPageInfo* m_pPageInfo = nullptr;
  bool m_bBandHidden = false;
  DWORD m_dwEventCookie = 0;
};
