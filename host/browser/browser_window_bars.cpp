// The browser window's Explorer bar: opening a band from its registered class into the bar
// along the bottom, closing it, and the band's part of the message loop (keys first to the
// band while it has the focus, a click activating it, Tab moving between the band and the
// page), which nested loops of the window's thread share.
#include <algorithm>

#include "host/browser/band_site.h"
#include "host/browser/browser_chrome.h"
#include "host/browser/browser_window.h"
#include "host/browser/explorer_bar.h"
#include "platform/com/activation.h"
#include "platform/com/component_categories.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"
#include "platform/interfaces/shlobj.h"
#include "platform/registry/registry.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::host {
namespace {

// The height a newly opened bar gets (the browser's remembered height), and what it leaves
// of the page at least when dragged.
constexpr int kDefaultBandHeight = 240;
constexpr int kMinimumPageHeight = 60;

// Only classes of the horizontal Explorer bar category are opened along the bottom.
bool IsHorizontalExplorerBar(const CLSID& clsid) {
  const std::u16string key = u"CLSID\\" + com::GuidToString(clsid) + u"\\Implemented Categories\\" +
                             com::GuidToString(CATID_CommBand);
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

void PutBrowserProperty(IWebBrowser2* browser, const std::u16string& name, VARIANT value) {
  BSTR property = SysAllocString(name.c_str());
  browser->PutProperty(property, value);
  SysFreeString(property);
}

// A double click's second press comes as its own message, in place of the press.
bool IsButtonPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return true;
    default: return false;
  }
}

}  // namespace

HWND BrowserWindow::barWindow() const { return m_bar ? m_bar->window() : nullptr; }

bool BrowserWindow::ShowBrowserBar(const std::u16string& classId, bool show) {
  const auto open = m_bars.find(classId);
  if (!show) {
    if (open != m_bars.end()) CloseBar(classId);
    return true;
  }
  if (open != m_bars.end()) {
    if (auto docking = open->second.As<IDockingWindow>()) docking->ShowDW(TRUE);
    return true;
  }
  CLSID clsid{};
  com::ComPtr<IUnknown> bar;
  if (FAILED(CLSIDFromString(classId.c_str(), &clsid)) || !IsHorizontalExplorerBar(clsid) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, bar.ReleaseAndGetVoidAddress()))) {
    return false;
  }
  // One bar along the bottom at a time.
  while (!m_bars.empty()) CloseBar(m_bars.begin()->first);
  m_bandMinimum = ExplorerBar::kFrame;
  m_bandHeight = kDefaultBandHeight + ExplorerBar::kFrame;
  Layout();
  const com::ComPtr<IObjectWithSite> sited = bar.As<IObjectWithSite>();
  const com::ComPtr<IDeskBand> band = bar.As<IDeskBand>();
  const auto focusChange = [this](IUnknown* object, BOOL setFocus) { OnBandFocusChange(object, setFocus); };
  if (!sited || !band ||
      FAILED(sited->SetSite(BandSite::Create(m_bar->client(), m_browser.Get(), focusChange).Get()))) {
    if (sited) sited->SetSite(nullptr);
    m_bandHeight = 0;
    Layout();
    return false;
  }
  DESKBANDINFO info;
  info.dwMask = DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL | DBIM_TITLE | DBIM_MODEFLAGS | DBIM_BKCOLOR;
  std::u16string title;
  if (SUCCEEDED(band->GetBandInfo(0, DBIF_VIEWMODE_NORMAL, &info))) {
    if (info.dwMask & DBIM_MINSIZE) m_bandMinimum = std::max<int>(info.ptMinSize.y, 0) + ExplorerBar::kFrame;
    if (info.dwMask & DBIM_ACTUAL)
      m_bandHeight = std::max<int>(info.ptActual.y, kDefaultBandHeight) + ExplorerBar::kFrame;
    if (info.dwMask & DBIM_TITLE) title = info.wszTitle;
  }
  band->ShowDW(TRUE);
  HWND bandWindow = nullptr;
  band->GetWindow(&bandWindow);
  m_bar->SetBand(bandWindow, title);
  Layout();
  m_bars[classId] = bar;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = bar.Get();
  PutBrowserProperty(m_browser.Get(), classId, value);
  return true;
}

void BrowserWindow::CloseBar(std::u16string classId) {
  const auto it = m_bars.find(classId);
  if (it == m_bars.end()) return;
  const com::ComPtr<IUnknown> bar = it->second;
  m_bars.erase(it);
  if (m_focusedPane == bar.Get()) m_focusedPane = nullptr;
  m_bar->SetBand(nullptr, {});
  if (auto docking = bar.As<IDockingWindow>()) {
    docking->ShowDW(FALSE);
    docking->CloseDW(0);
  }
  if (auto sited = bar.As<IObjectWithSite>()) sited->SetSite(nullptr);
  if (m_browser) {
    VARIANT empty;
    VariantInit(&empty);
    PutBrowserProperty(m_browser.Get(), classId, empty);
  }
  m_bandHeight = 0;
  Layout();
}

void BrowserWindow::SetBarHeight(int height) {
  if (m_bars.empty()) return;
  RECT client{};
  GetClientRect(m_frame, &client);
  const int largest = std::max(m_bandMinimum, static_cast<int>(client.bottom) - kMinimumPageHeight);
  m_bandHeight = std::clamp(height, m_bandMinimum, largest);
  Layout();
}

com::ComPtr<IInputObject> BrowserWindow::BarInput() const {
  return m_bars.empty() ? com::ComPtr<IInputObject>() : m_bars.begin()->second.As<IInputObject>();
}

void BrowserWindow::OnBandFocusChange(IUnknown* band, BOOL setFocus) {
  if (setFocus)
    m_focusedPane = band;
  else if (m_focusedPane == band)
    m_focusedPane = nullptr;
}

void BrowserWindow::DispatchOne(MSG& message) {
  if (m_chrome && m_chrome->Key(message)) return;
  if (OfferToBar(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool BrowserWindow::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  if (done()) return true;
  bool late = false;
  const UINT_PTR deadline = StartTimer(static_cast<UINT>(limit.count()), false, [&late] { late = true; });
  MSG message{};
  while (!late && GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchOne(message);
    if (done()) break;
  }
  StopTimer(deadline);
  // A quit met here belongs to the outer loop.
  if (message.message == WM_QUIT) PostQuitMessage(static_cast<int>(message.wParam));
  return !late && done();
}

bool BrowserWindow::OfferToBar(MSG& message) {
  const com::ComPtr<IInputObject> band = BarInput();
  if (!band) return false;
  HWND client = m_bar->client();
  if (IsButtonPress(message.message)) {
    if (!IsChild(client, message.hwnd)) {
      m_focusedPane = nullptr;  // a click elsewhere takes the focus from the band
    } else if (!barHasFocus()) {
      band->UIActivateIO(TRUE, &message);
    }
    return false;
  }
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  if (barHasFocus() && band->TranslateAcceleratorIO(&message) == S_OK) return true;
  return MoveFocusWithTab(*band, message);
}

bool BrowserWindow::barHasFocus() const {
  // The band's own word (OnFocusChangeIS), or the focus in one of its windows.
  return (!m_bars.empty() && m_focusedPane == m_bars.begin()->second.Get()) || IsChild(m_bar->client(), GetFocus());
}

// Tab that nobody took moves the focus between the page and the band, as the band's answer
// to HasFocusIO says where it is now.
bool BrowserWindow::MoveFocusWithTab(IInputObject& band, MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
  HWND focus = GetFocus();
  if (focus != m_frame && !IsChild(m_frame, focus)) return false;
  if (band.HasFocusIO() == S_OK) {
    band.UIActivateIO(FALSE, &message);
    m_focusedPane = nullptr;
    SetFocus(m_documentView);
  } else {
    band.UIActivateIO(TRUE, &message);
  }
  return true;
}

}  // namespace ombrix::host
