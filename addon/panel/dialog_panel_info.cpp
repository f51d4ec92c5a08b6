/*
 * Runs the docked panel's window: set-up, layout, mode switching, focus and navigation.
 * OnInitDialog prepares the controls, creates both toolbars and then fills the views from the page
 * record of the current thread. Sizing does nothing until the toolbars exist; the first size after
 * that selects Source mode, and later ones only move the controls. The two modes use the same
 * area, so a switch shows one set of controls and hides the other. The product menu and the tools
 * dialog hand back a URL, which the panel opens in its browser.
 */
#include "addon/panel/dialog_panel_info.h"

#include <iterator>
#include <string>

#include "addon/browser/atl_quorin_panel_info.h"
#include "addon/browser/bho_ie_instance.h"
#include "addon/browser/console_injection.h"
#include "addon/format/source_highlighter.h"
#include "addon/module/module_helpers.h"
#include "addon/module/page_info.h"
#include "addon/module/private_messages.h"
#include "addon/module/thread_tables.h"
#include "addon/settings/dialog_more_tools.h"
#include "addon/settings/product_menu.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"

namespace {

constexpr LONG kViewTextLimit = 500000;
constexpr int kFontHeight = 14;
constexpr int kImageWidth = 16;
constexpr COLORREF kTransparentWhite = 0xFFFFFF;
constexpr UINT kErrorTreeImages = 4011;
constexpr UINT kMainImages[] = {4005, 4006, 4007};
constexpr UINT kProductImages[] = {4002, 4003, 4004};
constexpr int kToolbarHeight = 25;
constexpr int kProductWidth = 34;
constexpr int kLineHeight = 20;
// Negative, so adding it to the client width narrows the layout by 8 pixels.
constexpr int kNewerBrowserStrip = -8;
constexpr int kSeparatorWidth = 10;

// The CCS_NORESIZE and CCS_NOPARENTALIGN styles stop a toolbar from sizing and placing itself,
// which leaves both to Layout.
constexpr DWORD kToolbarStyles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_LIST |
                                 TBSTYLE_TRANSPARENT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                                 CCS_NORESIZE | CCS_TOP;

// The button holds only the pointer to its text, so the text must stay alive until AddButtons has
// taken it.
TBBUTTON Button(int image, UINT command, BYTE style, const char* text) {
  TBBUTTON button{};
  button.iBitmap = image;
  button.idCommand = static_cast<int>(command);
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = style;
  button.iString = reinterpret_cast<INT_PTR>(text);
  return button;
}

// Gives the toolbar the lists it has none of yet, made from the strips normal, hot, disabled.
void SetToolbarImages(CToolBarCtrl& toolbar, CImageListEx* const (&lists)[3], const UINT (&strips)[3]) {
  // The two message arrays, the lists and the strips run in parallel: index 0 is normal, 1 hot and
  // 2 disabled.
  constexpr UINT kReads[] = {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST};
  constexpr UINT kSlots[] = {TB_SETIMAGELIST, TB_SETHOTIMAGELIST, TB_SETDISABLEDIMAGELIST};
  for (std::size_t n = 0; n < std::size(kReads); ++n) {
    if (toolbar.SendMessage(kReads[n])) continue;
    CImageListEx& images = *lists[n];
    // A list that already has a handle is used again. If one cannot be created, its slot stays
    // empty and the loop goes on with the next.
    if (!images.GetSafeHandle() && !images.Create(strips[n], kImageWidth, 1, kTransparentWhite, ILC_COLOR24)) continue;
    toolbar.SendMessage(kSlots[n], 0, reinterpret_cast<LPARAM>(images.GetSafeHandle()));
  }
}

// The high bit of the key state means held down; the low bit is the toggle state and is masked
// out.
bool IsKeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

BEGIN_MESSAGE_MAP(CDialogPanelInfo, CDialogPellix)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY(TBN_DROPDOWN, kPanelProductToolbar, OnProductDropDown)
ON_COMMAND(kPanelSourceCommand, OnSourceCommand)
ON_COMMAND(kPanelConsoleCommand, OnConsoleCommand)
ON_COMMAND(kPanelMoreToolsCommand, OnMoreTools)
ON_COMMAND(kPanelClearCommand, OnClearCommand)
ON_MESSAGE(WM_EVALUATION_DONE, OnEvaluationDoneMessage)
ON_MESSAGE(WM_RUN_MARKER_SCRIPT, OnRunMarkerScriptMessage)
ON_CONTROL(EN_SETFOCUS, kPanelSourceView, OnEditSetFocus)
ON_CONTROL(EN_SETFOCUS, kPanelInputLine, OnEditSetFocus)
ON_CONTROL(EN_SETFOCUS, kPanelConsoleView, OnEditSetFocus)
ON_CONTROL(EN_CHANGE, kPanelInputLine, OnInputChange)
ON_CONTROL(CBN_SELCHANGE, kPanelDocumentList, ShowDocumentSource)
ON_NOTIFY(TVN_ITEMEXPANDEDW, kPanelErrorTree, OnErrorTreeItemExpanded)
ON_NOTIFY(TVN_SELCHANGEDW, kPanelErrorTree, OnErrorTreeSelChanged)
ON_NOTIFY(NM_CLICK, kPanelErrorTree, OnErrorTreeClick)
END_MESSAGE_MAP()

CDialogPanelInfo::CDialogPanelInfo(CWnd* parent) : CDialogPellix(kPanelTemplate, parent) {}

CDialogPanelInfo::~CDialogPanelInfo() = default;

void CDialogPanelInfo::DoDataExchange(CDataExchange* exchange) {
  CDialogPellix::DoDataExchange(exchange);
  DDX_Control(exchange, kPanelSourceView, m_wndSource);
  DDX_Control(exchange, kPanelInputLine, m_wndInput);
  DDX_Control(exchange, kPanelErrorTree, m_wndErrorTree);
  DDX_Control(exchange, kPanelDocumentList, m_wndDocuments);
  DDX_Control(exchange, kPanelConsoleView, m_wndConsole);
}

BOOL CDialogPanelInfo::OnInitDialog() {
  // The base initialisation runs DoDataExchange, which attaches the control members, so it has to
  // come before the first use of them.
  CDialogPellix::OnInitDialog();
  OwnEvaluationReplies(m_hWnd);
  m_font.CreateFont(kFontHeight, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
  m_wndSource.SetFont(&m_font);
  m_wndSource.ShowLines(true);
  m_wndSource.LimitText(kViewTextLimit);
  m_wndConsole.SetFont(&m_font);
  m_wndConsole.SetWordWrap(true);
  m_wndConsole.EnableMenuSwitches(false, false);
  m_wndConsole.LimitText(kViewTextLimit);
  // Formatting an empty source gives the console a valid starting document, to which the later
  // pieces are appended.
  std::u16string empty;
  FormatSourceRtf(u"", SourceFormat::Plain, empty);
  m_wndConsole.SetRtfText(empty);
  m_wndInput.SetCueBanner(u"Enter script code to evaluate...");
  // If either toolbar cannot be created, set-up ends here, without the error tree's images or the
  // first refresh.
  if (!CreateMainToolbar() || !CreateProductToolbar()) return FALSE;
  if (m_imgErrorTree.GetSafeHandle() ||
      m_imgErrorTree.Create(kErrorTreeImages, kImageWidth, 1, kTransparentWhite, ILC_COLOR24))
    m_wndErrorTree.SetImageList(&m_imgErrorTree, TVSIL_NORMAL);
  // Comes last because it fills the controls that the steps above prepare.
  RefreshFromPage();
  return TRUE;
}

bool CDialogPanelInfo::CreateMainToolbar() {
  // Created with an empty rectangle; Layout gives it its real place and size.
  if (!m_wndMainToolbar.Create(kToolbarStyles, CRect(0, 0, 0, 0), this, kPanelMainToolbar)) return false;
  // The toolbar must know the structure size before any buttons are added.
  m_wndMainToolbar.SetButtonStructSize(sizeof(TBBUTTON));
  SetToolbarImages(m_wndMainToolbar, {&m_imgMainNormal, &m_imgMainHot, &m_imgMainDisabled}, kMainImages);
  m_wndMainToolbar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  m_wndMainToolbar.SetOwner(this);
  // The first value is the image index in the strip, so image 3 is not used by these buttons. The
  // Source and Console buttons are check buttons, to show the current mode.
  const TBBUTTON buttons[] = {
      Button(0, kPanelSourceCommand, BTNS_CHECK | BTNS_AUTOSIZE, "Source"),
      Button(1, kPanelConsoleCommand, BTNS_CHECK | BTNS_AUTOSIZE, "Console"),
      Button(2, kPanelMoreToolsCommand, BTNS_AUTOSIZE, "More tools..."),
      Button(0, kPanelSeparatorCommand, BTNS_SEP, ""),
      Button(4, kPanelClearCommand, BTNS_AUTOSIZE, "Clear console"),
  };
  m_wndMainToolbar.AddButtons(static_cast<int>(std::size(buttons)), buttons);
  m_wndMainToolbar.CheckButton(kPanelSourceCommand);
  // The separator was added without a width, so it is set here through its command id.
  TBBUTTONINFOW separator{};
  separator.cbSize = sizeof separator;
  separator.dwMask = TBIF_SIZE;
  separator.cx = kSeparatorWidth;
  m_wndMainToolbar.SetButtonInfo(kPanelSeparatorCommand, &separator);
  return true;
}

bool CDialogPanelInfo::CreateProductToolbar() {
  if (!m_wndProductToolbar.Create(kToolbarStyles, CRect(0, 0, 0, 0), this, kPanelProductToolbar)) return false;
  m_wndProductToolbar.SetButtonStructSize(sizeof(TBBUTTON));
  SetToolbarImages(m_wndProductToolbar, {&m_imgProductNormal, &m_imgProductHot, &m_imgProductDisabled},
                   kProductImages);
  // With mixed buttons, a text is drawn beside the image only for buttons that ask for it. This
  // one does not, so its version text serves as the tooltip and the button fits its narrow space.
  m_wndProductToolbar.SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  m_wndProductToolbar.SetOwner(this);
  const std::string text = "Ombrix Version " + ombrix::WideToAnsi(GetModuleVersionText());
  // A whole drop-down button sends TBN_DROPDOWN wherever it is clicked, which leads to
  // OnProductDropDown.
  const TBBUTTON button = Button(0, kPanelProductCommand, BTNS_WHOLEDROPDOWN, text.c_str());
  m_wndProductToolbar.AddButtons(1, &button);
  return true;
}

void CDialogPanelInfo::OnSize(UINT type, int cx, int cy) {
  CDialogPellix::OnSize(type, cx, cy);
  // A size message can arrive before OnInitDialog has created the toolbars. The product toolbar is
  // created last, so once its window exists the main one does too.
  if (!m_wndProductToolbar.GetSafeHwnd()) return;
  // Done for the first usable size only, so that resizing later does not throw the user out of
  // Console mode.
  if (!m_bLaidOut) {
    m_bLaidOut = true;
    ShowSourceMode();
  }
  CRect client;
  GetClientRect(&client);
  Layout(client.right, client.bottom);
}

// Example for a client area of 608 by 300 with the strip of -8: width is 600, the main toolbar
// takes x 0 to 566 and the product toolbar 566 to 608, since subtracting the strip widens it to
// the edge. The split is at 400, the bottom row starts at 280 and the views are 255 high.
void CDialogPanelInfo::Layout(int right, int bottom) {
  const int strip = IsBrowserVersion7OrLater() ? kNewerBrowserStrip : 0;
  const int width = right + strip;
  m_wndProductToolbar.MoveWindow(width - kProductWidth, 0, kProductWidth - strip, kToolbarHeight);
  m_wndMainToolbar.MoveWindow(0, 0, width - kProductWidth, kToolbarHeight);
  const int split = (2 * width) / 3;
  // Keeps the bottom row below the toolbar in a very low panel: a height of 30 gives 25, not 10,
  // and so a view height of 0 rather than a negative one.
  const int line = std::max(bottom - kLineHeight, kToolbarHeight);
  const int viewHeight = line - kToolbarHeight;
  m_wndSource.MoveWindow(0, kToolbarHeight, split, viewHeight);
  m_wndErrorTree.MoveWindow(split, kToolbarHeight, width - split, viewHeight);
  m_wndDocuments.MoveWindow(0, line, split, kLineHeight);
  // Covers the source view and the error tree together, which works because the two modes are not
  // shown at the same time.
  m_wndConsole.MoveWindow(0, kToolbarHeight, width, viewHeight);
  m_wndInput.MoveWindow(0, line, width, bottom - line);
  // Entries printed while the view was smaller scrolled it further than it now needs.
  m_wndConsole.LineScroll(-m_wndConsole.GetFirstVisibleLine());
  // After the jump to the top, this scrolls down just far enough to show the caret again.
  m_wndConsole.SendMessage(EM_SCROLLCARET);
}

void CDialogPanelInfo::ShowSourceMode() {
  ShowModeControls(false);
  m_nViewMode = ViewSource;
}

void CDialogPanelInfo::ShowConsoleMode() {
  ShowModeControls(true);
  m_nViewMode = ViewConsole;
}

void CDialogPanelInfo::ShowModeControls(bool console) {
  const int consoleShow = console ? SW_SHOW : SW_HIDE;
  const int sourceShow = console ? SW_HIDE : SW_SHOW;
  m_wndInput.ShowWindow(consoleShow);
  m_wndConsole.ShowWindow(consoleShow);
  m_wndSource.ShowWindow(sourceShow);
  m_wndErrorTree.ShowWindow(sourceShow);
  m_wndDocuments.ShowWindow(sourceShow);
  // A click toggles a check button by itself, so clicking Source in Source mode would leave it
  // unchecked; setting both states here puts that right.
  m_wndMainToolbar.CheckButton(kPanelSourceCommand, !console);
  m_wndMainToolbar.CheckButton(kPanelConsoleCommand, console);
  m_wndMainToolbar.EnableButton(kPanelClearCommand, console);
}

// The record is found by the calling thread's id, so this has to run on the browser window's
// user-interface thread. Without a record the views keep their contents.
void CDialogPanelInfo::RefreshFromPage() {
  CJSPageInfo* page = nullptr;
  if (!g_mapThreadPageInfo.Lookup(GetCurrentThreadId(), page) || page == nullptr) return;
  RefreshDocumentList(page);
  RebuildErrorTree(page);
  AppendNewConsoleEntries(page);
}

// S_OK is returned for the dialog itself, the input line, the console and the source view; focus
// in the error tree, the document list or a toolbar gives S_FALSE.
HRESULT CDialogPanelInfo::HasFocus() {
  HWND focus = ::GetFocus();
  if (focus == nullptr) return S_FALSE;
  const HWND ours[] = {m_hWnd, m_wndInput.m_hWnd, m_wndConsole.m_hWnd, m_wndSource.m_hWnd};
  for (HWND window : ours)
    if (window != nullptr && focus == window) return S_OK;
  return S_FALSE;
}

// In Console mode a held Shift, as in Shift+Tab, enters at the input line below the transcript;
// otherwise focus goes to the transcript. Deactivation changes nothing.
HRESULT CDialogPanelInfo::UIActivate(BOOL activate, MSG*) {
  if (!activate) return S_OK;
  if (m_nViewMode == ViewSource)
    m_wndSource.SetFocus();
  else if (IsKeyDown(VK_SHIFT))
    m_wndInput.SetFocus();
  else
    m_wndConsole.SetFocus();
  ReportFocus();
  return S_OK;
}

void CDialogPanelInfo::ReportFocus() {
  // The band pointer is null until SetBand has been called.
  if (m_pBand) m_pBand->OnFocusChange(TRUE);
}

void CDialogPanelInfo::RunMarkerScript() {
  // The leading :: is needed because the member of the same name hides the free function.
  if (m_spWebBrowser) ::RunMarkerScript(m_spWebBrowser.Get());
}

LRESULT CDialogPanelInfo::OnRunMarkerScriptMessage(WPARAM, LPARAM) {
  RunMarkerScript();
  return 0;
}

// A missing browser, a failed call or a value that is not a boolean all count as not loaded. The
// name and the value are released here whatever the outcome.
bool CDialogPanelInfo::HelperObjectLoaded() const {
  if (!m_spWebBrowser) return false;
  BSTR name = SysAllocString(kHelperObjectProperty);
  VARIANT value;
  VariantInit(&value);
  const bool loaded = SUCCEEDED(m_spWebBrowser->GetProperty(name, &value)) && value.vt == VT_BOOL && value.boolVal;
  VariantClear(&value);
  SysFreeString(name);
  return loaded;
}

void CDialogPanelInfo::NavigateTo(const std::u16string& url) {
  if (url.empty() || !m_spWebBrowser) return;
  BSTR address = SysAllocString(url.c_str());
  m_spWebBrowser->Navigate(address, nullptr, nullptr, nullptr, nullptr);
  SysFreeString(address);
}

void CDialogPanelInfo::OnProductDropDown(NMHDR*, LRESULT* result) {
  // Stays empty unless the menu fills it in, and NavigateTo ignores an empty URL.
  std::u16string urlToOpen;
  ShowProductMenu(m_wndProductToolbar.m_hWnd, m_hWnd, urlToOpen, HelperObjectLoaded() ? TRUE : FALSE);
  NavigateTo(urlToOpen);
  *result = TBDDRET_DEFAULT;
}

void CDialogPanelInfo::OnMoreTools() {
  CDialogMoreTools dialog(nullptr);
  dialog.DoModal();
  // The dialog's return value plays no part; only the URL it leaves behind decides whether to
  // navigate.
  NavigateTo(dialog.m_strUrlToOpen);
}

void CDialogPanelInfo::OnInputChange() { m_wndInput.RedrawPrompt(); }

void CDialogPanelInfo::OnDestroy() {
  // Both lists are cleared before the base handler, while the child controls still exist: a parent
  // receives WM_DESTROY before its children are destroyed.
  ClearDocumentList();
  ClearErrorTree();
  CDialogPellix::OnDestroy();
}
