/*
 * Hosts a dialog panel inside a window that the browser supplies. SetSite starts it: it takes the
 * parent window, the input site and the browser object from the site, then CreatePanelWindow
 * creates the panel's window or moves an existing one. From then on the focus and keyboard calls
 * go to m_pPanel, while OnFocusChange reports in the other direction through m_spInputSite. The
 * panel can outlive its site, because a null site releases only the browser and the input site;
 * CloseDW or the destructor deletes it.
 */
#include "addon/browser/atl_quorin_panel_info.h"

#include <algorithm>
#include <string>

#include "addon/browser/xp_style_context.h"
#include "addon/module/module_helpers.h"
#include "addon/module/module_ids.h"
#include "addon/panel/dialog_panel_info.h"
#include "platform/com/service_provider.h"
#include "platform/interfaces/exdisp.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

constexpr LONG kBandWidth = 250;
constexpr LONG kBandHeight = 40;
constexpr std::size_t kTitleLength = 255;

}  // namespace

CATLQuorinPanelInfo::~CATLQuorinPanelInfo() { DeletePanel(); }

// Destroys the window before deleting the object that wraps it. m_hWnd keeps its old value, so a
// caller that lives on clears it itself, as CloseDW does.
void CATLQuorinPanelInfo::DeletePanel() {
  if (m_pPanel == nullptr) return;
  if (m_pPanel->GetSafeHwnd()) m_pPanel->DestroyWindow();
  delete m_pPanel;
  m_pPanel = nullptr;
}

HRESULT CATLQuorinPanelInfo::GetWindow(HWND* window) {
  if (window == nullptr) return E_INVALIDARG;
  *window = m_hWnd;
  return S_OK;
}

HRESULT CATLQuorinPanelInfo::ContextSensitiveHelp(BOOL) { return S_OK; }

HRESULT CATLQuorinPanelInfo::ShowDW(BOOL show) {
  if (m_hWnd) ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
  return S_OK;
}

HRESULT CATLQuorinPanelInfo::CloseDW(DWORD) {
  if (m_pPanel && m_pPanel->GetSafeHwnd()) {
    // Once the panel is deleted here, the next SetSite builds a fresh one, since m_pPanel is null
    // again.
    DeletePanel();
    m_hWnd = nullptr;
  }
  return S_OK;
}

HRESULT CATLQuorinPanelInfo::ResizeBorderDW(const RECT*, IUnknown*, BOOL) { return E_NOTIMPL; }

HRESULT CATLQuorinPanelInfo::GetBandInfo(DWORD, DWORD, DESKBANDINFO* info) {
  if (info == nullptr) return S_OK;
  if (info->dwMask & DBIM_MINSIZE) info->ptMinSize = {kBandWidth, kBandHeight};
  if (info->dwMask & DBIM_MAXSIZE) info->ptMaxSize = {0, -1};
  if (info->dwMask & DBIM_INTEGRAL) info->ptIntegral = {1, 1};
  if (info->dwMask & DBIM_ACTUAL) info->ptActual = {kBandWidth, kBandHeight};
  if (info->dwMask & DBIM_TITLE) {
    const std::u16string title = u"Ombrix v" + GetModuleVersionText();
    // At most 255 characters are copied, so the terminator lands at index 255 at the latest, the
    // last of the 256 elements in wszTitle.
    const std::size_t length = std::min(title.size(), kTitleLength);
    title.copy(info->wszTitle, length);
    info->wszTitle[length] = u'\0';
  }
  // The browser's own background.
  info->dwMask &= ~DBIM_BKCOLOR;
  if (info->dwMask & DBIM_MODEFLAGS) info->dwModeFlags = DBIMF_VARIABLEHEIGHT;
  return S_OK;
}

HRESULT CATLQuorinPanelInfo::UIActivateIO(BOOL activate, MSG* msg) {
  return m_pPanel ? m_pPanel->UIActivate(activate, msg) : S_FALSE;
}

HRESULT CATLQuorinPanelInfo::HasFocusIO() { return m_pPanel ? m_pPanel->HasFocus() : S_FALSE; }

HRESULT CATLQuorinPanelInfo::TranslateAcceleratorIO(MSG* msg) {
  return m_pPanel ? m_pPanel->TranslateAccelerator(msg) : S_FALSE;
}

HRESULT CATLQuorinPanelInfo::SetSite(IUnknown* site) {
  if (m_spInputSite) {
    // The panel lets go of the old browser before the new site is examined, so a failed query
    // below leaves it without one.
    if (m_pPanel) m_pPanel->ReleaseBrowser();
    m_spInputSite.Reset();
  }
  if (site == nullptr) return S_OK;
  // Cleared so that a site without IOleWindow fails the IsWindow test instead of passing with the
  // previous parent's handle.
  m_hWndParent = nullptr;
  ombrix::com::ComPtr<IOleWindow> window;
  if (SUCCEEDED(site->QueryInterface(IID_PPV_ARGS(window.ReleaseAndGetAddressOf()))) && window)
    window->GetWindow(&m_hWndParent);
  if (!IsWindow(m_hWndParent) ||
      FAILED(site->QueryInterface(IID_PPV_ARGS(m_spInputSite.ReleaseAndGetAddressOf()))) || !m_spInputSite)
    return E_FAIL;
  ombrix::com::ComPtr<IServiceProvider> services;
  if (FAILED(site->QueryInterface(IID_PPV_ARGS(services.ReleaseAndGetAddressOf()))) || !services) return E_FAIL;
  // An existing panel is kept; a new object is made only for the first site or after the old one
  // was deleted.
  if (m_pPanel == nullptr) m_pPanel = new CDialogPanelInfo(CWnd::FromHandle(m_hWndParent));
  ombrix::com::ComPtr<IWebBrowser2> browser;
  if (FAILED(services->QueryService(SID_SWebBrowserApp, IID_PPV_ARGS(browser.ReleaseAndGetAddressOf()))) || !browser)
    return E_FAIL;
  m_pPanel->SetBrowser(browser.Get());
  return CreatePanelWindow() ? S_OK : E_FAIL;
}

bool CATLQuorinPanelInfo::CreatePanelWindow() {
  RECT client{};
  // Client coordinates start at 0,0, so the same rectangle later places the child panel over the
  // parent's whole client area.
  GetClientRect(m_hWndParent, &client);
  CXPStyleContext styles;
  if (m_pPanel == nullptr) m_pPanel = new CDialogPanelInfo(CWnd::FromHandle(m_hWndParent));
  // A new site while the panel's window exists moves that window into the new parent rather
  // than making a second one: the transcript and the history stay.
  if (m_pPanel->GetSafeHwnd()) {
    SetParent(m_pPanel->m_hWnd, m_hWndParent);
  } else if (!m_pPanel->Create(kPanelTemplate, CWnd::FromHandle(m_hWndParent))) {
    delete m_pPanel;
    m_pPanel = nullptr;
    return false;
  }
  m_pPanel->SetBand(this);
  m_pPanel->MoveWindow(client);
  m_hWnd = m_pPanel->m_hWnd;
  return IsWindow(m_hWnd);
}

HRESULT CATLQuorinPanelInfo::GetSite(REFIID iid, void** site) {
  if (site == nullptr) return E_POINTER;
  *site = nullptr;
  if (!m_spInputSite) return E_FAIL;
  return m_spInputSite->QueryInterface(iid, site);
}

HRESULT CATLQuorinPanelInfo::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_POINTER;
  *clsid = CLSID_ATLQuorinPanelInfo;
  return S_OK;
}

HRESULT CATLQuorinPanelInfo::IsDirty() { return S_FALSE; }
HRESULT CATLQuorinPanelInfo::Load(IStream*) { return S_OK; }
HRESULT CATLQuorinPanelInfo::Save(IStream*, BOOL) { return S_OK; }
HRESULT CATLQuorinPanelInfo::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT CATLQuorinPanelInfo::Update() {
  // The panel can exist before its window does, so both are checked.
  if (m_pPanel && m_pPanel->GetSafeHwnd()) m_pPanel->RefreshFromPage();
  return S_OK;
}

void CATLQuorinPanelInfo::OnFocusChange(BOOL setFocus) {
  // Passing this object's own identity tells the site which band gained or lost the focus.
  if (m_spInputSite) m_spInputSite->OnFocusChangeIS(ControllingUnknown(), setFocus);
}
