// CATLQuorinPanelInfo: the module's Explorer band, created by the browser when the add-on's
// bar is opened. It has no user interface of its own: it creates the panel in the window the
// browser gives it, forwards keyboard and focus traffic to it, and lets the helper object
// refresh it through IATLQuorinPanelInfo::Update.
#pragma once

#include "addon/browser/atl_quorin_panel_info_interface.h"
#include "addon/module/type_library.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_impl.h"
#include "platform/com/object.h"
#include "platform/com/object_with_site.h"
#include "platform/com/persist.h"
#include "platform/interfaces/shlobj.h"

class CDialogPanelInfo;

using ATLQuorinPanelInfoDispatch =
    ombrix::com::DispatchImpl<IATLQuorinPanelInfo, g_typeLibrary, &IATLQuorinPanelInfo::Update>;

class CATLQuorinPanelInfo : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                            public IDeskBand,
                            public IInputObject,
                            public IObjectWithSite,
                            public IPersistStream,
                            public ATLQuorinPanelInfoDispatch {
 public:
  using Interfaces =
      ombrix::com::InterfaceList<IATLQuorinPanelInfo, ombrix::com::Via<IOleWindow, IDeskBand>,
                                 ombrix::com::Via<IDockingWindow, IDeskBand>, IObjectWithSite, IDeskBand,
                                 ombrix::com::Via<IPersist, IPersistStream>, IInputObject, IPersistStream,
                                 ombrix::com::Via<IDispatch, IATLQuorinPanelInfo>>;

  CATLQuorinPanelInfo() = default;
  ~CATLQuorinPanelInfo();

  // IOleWindow
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL enterMode) override;
  // IDockingWindow
  HRESULT ShowDW(BOOL show) override;
  HRESULT CloseDW(DWORD reserved) override;
  HRESULT ResizeBorderDW(const RECT* border, IUnknown* site, BOOL reserved) override;
  // IDeskBand
  HRESULT GetBandInfo(DWORD bandId, DWORD viewMode, DESKBANDINFO* info) override;
  // IInputObject: forwarded to the panel; S_FALSE without one.
  HRESULT UIActivateIO(BOOL activate, MSG* msg) override;
  HRESULT HasFocusIO() override;
  HRESULT TranslateAcceleratorIO(MSG* msg) override;
  // IObjectWithSite
  HRESULT SetSite(IUnknown* site) override;
  HRESULT GetSite(REFIID iid, void** site) override;
  // IPersistStream: the band keeps no state.
  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
  // IATLQuorinPanelInfo
  HRESULT Update() override;

  // Called by the panel when one of its edits gains the focus and when it is UI-activated.
  void OnFocusChange(BOOL setFocus);

  CDialogPanelInfo* Panel() const { return m_pPanel; }

 private:
  bool CreatePanelWindow();
  void DeletePanel();

  HWND m_hWndParent = nullptr;
  HWND m_hWnd = nullptr;
  ombrix::com::ComPtr<IInputObjectSite> m_spInputSite;
  CDialogPanelInfo* m_pPanel = nullptr;
};
