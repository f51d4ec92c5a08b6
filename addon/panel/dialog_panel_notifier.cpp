/*
 * Runs the notifier bar as a modeless dialog with a close button, a status line and a product
 * toolbar. Creation passes the object to the dialog procedure, which stores it with the window and
 * sends later messages through HandleMessage to the object's handlers. New counts become a status
 * line that is compared with the one on display, so that small changes replace just the digits;
 * zero counts slide a visible bar out. Entries posted to the bar, the link and the product menu
 * all lead to the owner, which supplies the browser and must be set for them to have an effect.
 */
#include "addon/panel/dialog_panel_notifier.h"

#include <iterator>
#include <memory>

#include "addon/browser/bho_ie_instance.h"
#include "addon/module/module_helpers.h"
#include "addon/module/module_ids.h"
#include "addon/module/private_messages.h"
#include "addon/settings/product_menu.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"
#include "platform/com/bstr.h"
#include "platform/controls/dialog_manager.h"
#include "platform/controls/owner_draw.h"
#include "platform/controls/toolbar.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/base/clock.h"
#include "platform/user/messages.h"
#include "platform/user/window_tree.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"

namespace {

constexpr UINT kProductCommand = 1025;
constexpr int kImageWidth = 16;
constexpr COLORREF kTransparentWhite = 0xFFFFFF;
constexpr int kSlideSteps = 20;  // milliseconds per step
// Rich edit: the background colour of the control (the rich edit's own message).
constexpr UINT kSetBackgroundColor = WM_USER + 67;

constexpr DWORD kToolbarStyles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_LIST |
                                 TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                                 CCS_NORESIZE | CCS_TOP;

}  // namespace

// The window goes first, while the brush and the image lists its controls paint with still exist;
// the image lists are members and are destroyed after this body.
CDialogPanelNotifier::~CDialogPanelNotifier() {
  DestroyWindow();
  if (m_hBackground) DeleteObject(m_hBackground);
}

bool CDialogPanelNotifier::Create(HWND parent) {
  // WM_INITDIALOG is handled inside this call, so DialogProc has already set m_hWnd and built the
  // controls when it returns.
  m_hWnd = CreateDialogParamW(GetAddonModule(), MAKEINTRESOURCEW(kNotifierTemplate), parent, &DialogProc,
                              reinterpret_cast<LPARAM>(this));
  if (m_hWnd) OwnEntryRecords(m_hWnd);
  return m_hWnd != nullptr;
}

// Can be called repeatedly. The controls get their own window procedures back before they are
// destroyed, and IsWindow covers a bar that has already gone with its parent.
void CDialogPanelNotifier::DestroyWindow() {
  if (m_statusLine.GetSafeHwnd()) m_statusLine.UnsubclassWindow();
  if (m_closeButton.GetSafeHwnd()) m_closeButton.UnsubclassWindow();
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
  m_hToolbar = nullptr;
}

INT_PTR CDialogPanelNotifier::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<CDialogPanelNotifier*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    self->m_hWnd = dialog;
    return self->OnInitDialog();
  }
  auto* self = reinterpret_cast<CDialogPanelNotifier*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG has stored the object; they get
  // the default handling.
  if (!self) return FALSE;
  if (message == WM_NCDESTROY) {
    // Also reached when the parent destroys the bar, so later calls such as SetCounts see that
    // there is no window.
    self->m_hWnd = nullptr;
    return FALSE;
  }
  return self->HandleMessage(message, wParam, lParam);
}

// Follows the dialog procedure convention: TRUE means handled, and a result for the sender goes
// through DWLP_MSGRESULT. The colour messages are the exception and return their brush directly.
INT_PTR CDialogPanelNotifier::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return FALSE;
    case WM_ADD_ENTRY:
      OnAddEntry(lParam);
      SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_LINK_CLICKED:
      OnLinkClicked();
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kNotifierCloseButton) ShowWindow(m_hWnd, SW_HIDE);
      return TRUE;
    case WM_DRAWITEM:
      if (wParam != static_cast<WPARAM>(kNotifierCloseButton)) return FALSE;
      m_closeButton.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLOR:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return OnControlColor(reinterpret_cast<HDC>(wParam));
    default:
      return FALSE;
  }
}

bool CDialogPanelNotifier::OnInitDialog() {
  m_hBackground = CreateSolidBrush(kNotifierBackground);
  if (HWND close = GetDlgItem(m_hWnd, kNotifierCloseButton)) {
    m_closeButton.SubclassWindow(close);
    m_closeButton.LoadFrames(kNotifierCloseButton);
  }
  if (HWND status = GetDlgItem(m_hWnd, kNotifierStatusLine)) {
    m_statusLine.SubclassWindow(status);
    SendMessageW(status, kSetBackgroundColor, 0, kNotifierBackground);
  }
  m_statusShown = false;  // a new status line
  // The bar is still hidden at this point, so zero counts fill the status line without starting a
  // slide.
  SetCounts(0, 0);
  if (!CreateProductToolbar()) return false;
  Layout();
  return true;
}

bool CDialogPanelNotifier::CreateProductToolbar() {
  m_hToolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"", kToolbarStyles, 0, 0, 0, 0, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNotifierProductToolbar)),
                               GetAddonModule(), nullptr);
  if (!m_hToolbar) return false;
  // Has to precede the adding of buttons: the toolbar tells from this size which layout of
  // TBBUTTON it is given.
  SendMessageW(m_hToolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SetProductImages();
  // With mixed buttons in a list-style toolbar, text is drawn only beside buttons that have
  // BTNS_SHOWTEXT. The product button lacks it, so its version text serves as the tooltip.
  SendMessageW(m_hToolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  std::u16string text = ombrix::AnsiToWide("Ombrix Version " + ombrix::WideToAnsi(GetModuleVersionText()));
  text.push_back(u'\0');
  TBBUTTON button{};
  button.iBitmap = 0;
  button.idCommand = kProductCommand;
  button.fsState = TBSTATE_ENABLED;
  // A click anywhere on such a button sends TBN_DROPDOWN rather than a command, which is why
  // OnNotify handles it and WM_COMMAND does not.
  button.fsStyle = BTNS_WHOLEDROPDOWN;
  button.iString = reinterpret_cast<INT_PTR>(text.c_str());
  SendMessageW(m_hToolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
  return true;
}

// The arrays run in parallel, in the order normal, hot, disabled. A slot that already has a list
// is left alone, and a strip that cannot be loaded leaves its slot empty without stopping the
// others.
void CDialogPanelNotifier::SetProductImages() {
  constexpr UINT kSlots[] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST, TB_SETDISABLEDIMAGELIST};
  constexpr UINT kReads[] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
  for (std::size_t n = 0; n < std::size(kSlots); ++n) {
    if (SendMessageW(m_hToolbar, kReads[n], 0, 0)) continue;
    CImageListEx& images = m_productImages[n];
    if (!images.GetSafeHandle() &&
        !images.Create(kNotifierProductImages[n], kImageWidth, 1, kTransparentWhite, ILC_COLOR24))
      continue;
    SendMessageW(m_hToolbar, kSlots[n], 0, reinterpret_cast<LPARAM>(images.GetSafeHandle()));
  }
}

void CDialogPanelNotifier::Layout() {
  if (!m_hToolbar) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  // The toolbar takes the rightmost 34 pixels and the status line the space between 25 and there.
  // For a client width of 600 the toolbar starts at 566 and the line is 541 wide, so the two just
  // meet.
  MoveWindow(m_hToolbar, client.right - 34, 0, 34, client.bottom, TRUE);
  if (HWND status = GetDlgItem(m_hWnd, kNotifierStatusLine)) {
    RECT line{};
    // The line's top and height are kept from the template; its screen position has to be
    // converted because MoveWindow expects client coordinates.
    GetWindowRect(status, &line);
    POINT topLeft{line.left, line.top};
    ScreenToClient(m_hWnd, &topLeft);
    MoveWindow(status, 25, topLeft.y, client.right - 34 - 25, line.bottom - line.top, TRUE);
  }
  if (HWND close = GetDlgItem(m_hWnd, kNotifierCloseButton)) MoveWindow(close, 5, 5, 16, 16, TRUE);
}

// The control is updated before m_status is replaced, since ShowStatusLine needs the old line to
// find the digits on display.
void CDialogPanelNotifier::SetCounts(int errors, int logs) {
  if (!m_hWnd) return;
  NotifierStatusLine line = MakeNotifierStatusLine(errors, logs, GetModuleVersionText());
  if (m_statusLine.GetSafeHwnd()) ShowStatusLine(line);
  m_status = std::move(line);
  InvalidateRect(m_hWnd, nullptr, TRUE);
  if (errors == 0 && logs == 0 && IsWindowVisible(m_hWnd)) SlideOut();
}

// A console entry changes a count: only that count's text is replaced, the rest of the line
// stays as it was read from its rich text once.
void CDialogPanelNotifier::ShowStatusLine(const NotifierStatusLine& line) {
  // The full text is set the first time and whenever something besides the counts differs, because
  // the positions in m_status would then no longer fit.
  if (!m_statusShown || !DiffersOnlyInCounts(m_status, line)) {
    m_statusLine.SetTextWithLink(ombrix::AnsiToWide(line.rtf), line.linkFirst, line.linkLast);
    m_statusShown = true;
    return;
  }
  // The log count first: the error count's place stays where it was.
  for (const auto part : {&NotifierStatusLine::logs, &NotifierStatusLine::errors}) {
    // Position and length come from the old line, which the control still shows: going from 9 to
    // 10 replaces one character with two.
    const NotifierStatusLine::Count& was = m_status.*part;
    const NotifierStatusLine::Count& now = line.*part;
    if (was.text == now.text) continue;
    m_statusLine.ReplaceWithLink(was.first, static_cast<LONG>(was.text.size()), now.text, line.linkFirst, line.linkLast);
  }
}

// Blocks the calling thread for the whole animation: eleven steps of 20 milliseconds, about 220 in
// all.
void CDialogPanelNotifier::SlideOut() {
  RECT bar{};
  GetWindowRect(m_hWnd, &bar);
  const int height = bar.bottom - bar.top;
  const int width = bar.right - bar.left;
  for (double e = 0; e <= 1; e += 0.1) {
    // For a height of 30 the top goes from 3 through 0 and -12 to about -27, so a few pixels are
    // still in view after the loop; the move below takes the bar out completely.
    MoveWindow(m_hWnd, 3, static_cast<int>(3 - e * height), width, height, TRUE);
    Sleep(kSlideSteps);
  }
  MoveWindow(m_hWnd, 3, -height, width, height, TRUE);
  ShowWindow(m_hWnd, SW_HIDE);
}

void CDialogPanelNotifier::OnAddEntry(LPARAM entry) {
  // The message carries ownership of the record, so it is freed here when there is no owner to
  // pass it to.
  std::unique_ptr<CJSErrorInfo> record(reinterpret_cast<CJSErrorInfo*>(entry));
  if (m_pOwner && record) m_pOwner->AddEntry(std::move(record));
}

INT_PTR CDialogPanelNotifier::OnNotify(const NMHDR* header) {
  if (!header || header->hwndFrom != m_hToolbar || header->code != TBN_DROPDOWN) return FALSE;
  std::u16string urlToOpen;
  ShowProductMenu(m_hToolbar, m_hWnd, urlToOpen, TRUE);
  if (!urlToOpen.empty() && m_pOwner && m_pOwner->WebBrowser()) {
    BSTR address = SysAllocString(urlToOpen.c_str());
    m_pOwner->WebBrowser()->Navigate(address, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(address);
  }
  SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, TBDDRET_DEFAULT);
  return TRUE;
}

// Opens the panel through the browser, which identifies a bar by its class id as a string, and
// then hides the notifier.
void CDialogPanelNotifier::OnLinkClicked() {
  if (!m_pOwner || !m_pOwner->WebBrowser()) return;
  // A GUID in text form takes 38 characters and a null, so 40 is enough.
  WCHAR clsid[40] = {};
  StringFromGUID2(CLSID_ATLQuorinPanelInfo, clsid, 40);
  VARIANT band;
  VariantInit(&band);
  band.vt = VT_BSTR;
  band.bstrVal = SysAllocString(clsid);
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_BOOL;
  show.boolVal = VARIANT_TRUE;
  VARIANT size;
  VariantInit(&size);
  m_pOwner->WebBrowser()->ShowBrowserBar(&band, &show, &size);
  // Frees the class id string; the other two variants hold nothing to release.
  VariantClear(&band);
  ShowWindow(m_hWnd, SW_HIDE);
}

// The text background colour and the brush match, so text drawn by the controls shows no box of
// another colour. The brush remains the property of the bar.
INT_PTR CDialogPanelNotifier::OnControlColor(HDC dc) {
  SetBkColor(dc, kNotifierBackground);
  return reinterpret_cast<INT_PTR>(m_hBackground);
}
