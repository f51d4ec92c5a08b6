/*
 * Builds a property sheet as a dialog-class window and switches between its page dialogs.
 * CreateSheet reads and measures every page, sizes the sheet, adds its controls and shows the
 * start page; a page's lasting window is made by ShowPage when the page is first shown. From then
 * on SheetProc turns button commands and PSM_ messages into ShowPage, Apply or Finish, and
 * NotifyPage carries the questions to the pages and their answers back. The window owns the Sheet
 * object through DWLP_USER and frees it on WM_NCDESTROY.
 */
#include "platform/controls/property_sheet.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/resource.h"
#include "platform/controls/button_control.h"
#include "platform/controls/dialog_manager.h"
#include "platform/base/dialog_template.h"
#include "platform/controls/static_control.h"
#include "platform/gdi/objects.h"
#include "platform/user/focus.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

constexpr int kMargin = 7;
constexpr int kTabHeight = 22;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kPageId = 0x3020;

// data borrows the template from the resource or the caller and is read again when the page is
// first shown, so that memory must outlive CreateSheet. window is null until ShowPage creates the
// page.
struct Page {
  PROPSHEETPAGEW definition;
  const void* data = nullptr;
  std::size_t size = 0;
  std::u16string title;
  HWND window = nullptr;
};

struct Sheet {
  std::vector<Page> pages;
  int current = -1;
  bool finished = false;
  bool modeless = false;
  DWORD flags = 0;
};

Sheet* State(HWND sheet) { return reinterpret_cast<Sheet*>(GetWindowLongPtrW(sheet, DWLP_USER)); }

bool ReadTemplate(Page& page) {
  if (page.definition.dwFlags & PSP_DLGINDIRECT) {
    page.data = page.definition.pszTemplate;
    page.size = static_cast<std::size_t>(1) << 20;  // the caller vouches for it
    return page.data != nullptr;
  }
  HRSRC found = FindResourceW(page.definition.hInstance, page.definition.pszTemplate, RT_DIALOG);
  if (!found) return false;
  page.data = LockResource(LoadResource(page.definition.hInstance, found));
  page.size = SizeofResource(page.definition.hInstance, found);
  return page.data != nullptr;
}

// Sends a notification and returns the answer the page left in DWLP_MSGRESULT. A page without a
// window answers 0, which passes for consent to PSN_KILLACTIVE and for PSNRET_NOERROR to
// PSN_APPLY.
LRESULT NotifyPage(HWND sheet, const Page& page, UINT code) {
  if (!page.window) return 0;
  PSHNOTIFY notify;
  notify.hdr.hwndFrom = sheet;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  // Cleared first, so that a page which ignores the notification does not repeat its previous
  // answer.
  SetWindowLongPtrW(page.window, DWLP_MSGRESULT, 0);
  SendMessageW(page.window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  return GetWindowLongPtrW(page.window, DWLP_MSGRESULT);
}

// For a client area of 300 by 250 this is left 7, top 29, right 293, bottom 250 - 7 - 23 - 7 =
// 213.
RECT PageArea(HWND sheet) {
  RECT client;
  GetClientRect(sheet, &client);
  return {kMargin, kMargin + kTabHeight, client.right - kMargin, client.bottom - kMargin - kButtonHeight - kMargin};
}

// Leaves the sheet as it is for an index out of range, for the page already shown, or when the
// current page refuses to be left.
void ShowPage(HWND sheet, Sheet& state, int index) {
  if (index < 0 || index >= static_cast<int>(state.pages.size()) || index == state.current) return;
  if (state.current >= 0) {
    Page& old = state.pages[static_cast<std::size_t>(state.current)];
    // A nonzero answer keeps the old page active, so this must come before anything is hidden or
    // changed.
    if (NotifyPage(sheet, old, PSN_KILLACTIVE)) return;
    ShowWindow(old.window, SW_HIDE);
  }
  Page& page = state.pages[static_cast<std::size_t>(index)];
  if (!page.window) {
    // The page's dialog procedure is given a pointer to the definition inside state.pages. It
    // stays valid because the vector does not grow after CreateSheet has filled it.
    page.window = ombrix::controls::CreateDialogFromTemplate(page.definition.hInstance, page.data, page.size, sheet,
                                                             page.definition.pfnDlgProc, reinterpret_cast<LPARAM>(&page.definition),
                                                             false);
    if (page.window) {
      const RECT area = PageArea(sheet);
      SetWindowPos(page.window, nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  state.current = index;
  // Sent before the page is shown, so the page can update its controls unseen; the answer is not
  // used.
  NotifyPage(sheet, page, PSN_SETACTIVE);
  if (page.window) ShowWindow(page.window, SW_SHOW);
  if (HWND tab = GetDlgItem(sheet, kPageId)) SetWindowTextW(tab, page.title.c_str());
}

void Finish(HWND sheet, Sheet& state, INT_PTR result) {
  state.finished = true;
  EndDialog(sheet, result);
}

// Asks the current page for permission, then has the pages apply in order. The first
// PSNRET_INVALID stops the run and keeps the sheet open, but the pages before it have already
// applied.
void Apply(HWND sheet, Sheet& state, bool close) {
  if (state.current >= 0 && NotifyPage(sheet, state.pages[static_cast<std::size_t>(state.current)], PSN_KILLACTIVE)) return;
  for (const Page& page : state.pages)
    if (NotifyPage(sheet, page, PSN_APPLY) == PSNRET_INVALID) return;
  if (close) Finish(sheet, state, 1);
}

INT_PTR SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM) {
  Sheet* state = State(sheet);
  if (!state) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: Apply(sheet, *state, true); return TRUE;
        case ID_APPLY_NOW: Apply(sheet, *state, false); return TRUE;
        case IDCANCEL:
          // Reaches only pages that have been shown, since NotifyPage skips those without a
          // window; their answers cannot stop the cancel.
          for (const Page& page : state->pages) NotifyPage(sheet, page, PSN_RESET);
          Finish(sheet, *state, 0);
          return TRUE;
        default: return FALSE;
      }
    case PSM_SETCURSEL: ShowPage(sheet, *state, static_cast<int>(wParam)); return TRUE;
    case PSM_GETCURRENTPAGEHWND:
      // A dialog procedure's return value only says whether the message was handled, so the window
      // handle travels back through DWLP_MSGRESULT.
      SetWindowLongPtrW(sheet, DWLP_MSGRESULT,
                        state->finished || state->current < 0
                            ? 0
                            : reinterpret_cast<LONG_PTR>(state->pages[static_cast<std::size_t>(state->current)].window));
      return TRUE;
    case PSM_PRESSBUTTON: {
      const int id = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL : wParam == PSBTN_APPLYNOW ? ID_APPLY_NOW : 0;
      // Posted, so a page can ask for a press from inside its own notification handler and return
      // before the sheet acts. Other button numbers map to 0 and are ignored.
      if (id) PostMessageW(sheet, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
      return TRUE;
    }
    case PSM_CHANGED: EnableWindow(GetDlgItem(sheet, ID_APPLY_NOW), TRUE); return TRUE;
    case WM_NCDESTROY:
      // The slot is emptied before the delete, so a later message finds no state instead of a
      // freed one.
      SetWindowLongPtrW(sheet, DWLP_USER, 0);
      delete state;
      return FALSE;
    default: return FALSE;
  }
}

// The largest page, in pixels, as its template font measures it.
// Page templates are child dialogs, so the probe gets a hidden window of its own as parent.
SIZE PageSize(Page& page) {
  HWND holder = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // Passing no dialog procedure keeps the page's own code from seeing this temporary copy. If
  // creation fails, the size comes out as 0 by 0.
  HWND probe = ombrix::controls::CreateDialogFromTemplate(page.definition.hInstance, page.data, page.size, holder, nullptr, 0, false);
  RECT r{};
  if (probe) GetClientRect(probe, &r);
  // Destroying the holder also destroys the probe, which is its child.
  DestroyWindow(holder);
  return {r.right, r.bottom};
}

HWND CreateSheet(LPCPROPSHEETHEADERW header) {
  // Pages are accepted only as an array of PROPSHEETPAGEW, and at least one is needed; the start
  // page calculation below relies on nPages not being 0.
  if (!header || !(header->dwFlags & PSH_PROPSHEETPAGE) || !header->ppsp || header->nPages == 0) return nullptr;
  auto state = std::make_unique<Sheet>();
  state->flags = header->dwFlags;
  state->modeless = header->dwFlags & PSH_MODELESS;
  SIZE largest{0, 0};
  for (UINT i = 0; i < header->nPages; ++i) {
    Page page;
    page.definition = header->ppsp[i];
    // One unreadable page fails the whole sheet. No window exists yet, and the unique_ptr frees
    // the state.
    if (!ReadTemplate(page)) return nullptr;
    auto parsed = ombrix::resources::ParseDialogTemplate(std::span(static_cast<const BYTE*>(page.data), page.size));
    if (!parsed) return nullptr;
    // The caller's title counts only with PSP_USETITLE and a non-null pointer; otherwise the
    // template's caption is used.
    page.title = (page.definition.dwFlags & PSP_USETITLE) && page.definition.pszTitle ? page.definition.pszTitle : parsed->title;
    const SIZE size = PageSize(page);
    largest = {std::max(largest.cx, size.cx), std::max(largest.cy, size.cy)};
    state->pages.push_back(std::move(page));
  }
  const int buttons = (header->dwFlags & PSH_HASHELP) ? 4 : 3;
  // Wide enough for the button row even when the pages are narrow: 3 * 81 + 7 = 250, or 331 with
  // Help.
  const int width = std::max<int>(largest.cx + 2 * kMargin, buttons * (kButtonWidth + kButtonGap) + kMargin);
  const int height = kMargin + kTabHeight + largest.cy + kMargin + kButtonHeight + kMargin;
  HWND parent = header->hwndParent;
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (parent) GetWindowRect(parent, &area);
  HWND sheet = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, WC_DIALOG, header->pszCaption ? header->pszCaption : u"",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, (area.left + area.right - width) / 2,
                               (area.top + area.bottom - height) / 2, width, height, parent, nullptr, header->hInstance, nullptr);
  if (!sheet) return nullptr;
  // From here the window owns the state. The pointer is stored before SheetProc is installed, so
  // the procedure finds it from its first message.
  Sheet* raw = state.release();
  SetWindowLongPtrW(sheet, DWLP_USER, reinterpret_cast<LONG_PTR>(raw));
  SetWindowLongPtrW(sheet, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(SheetProc));
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto child = [&](LPCWSTR className, LPCWSTR text, DWORD style, int id, RECT r) {
    HWND made = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                sheet, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return made;
  };
  child(WC_STATIC, u"", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kPageId, {kMargin + 4, kMargin, width - kMargin, kMargin + kTabHeight});
  struct ButtonSpec {
    int id;
    const char16_t* text;
  };
  std::vector<ButtonSpec> specs = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}, {ID_APPLY_NOW, u"&Apply"}};
  if (header->dwFlags & PSH_HASHELP) specs.push_back({IDHELP, u"Help"});
  // The gap after the last button is added back: for a width of 250, x starts at 250 - 7 - 243 + 6
  // = 6 and the third button ends at 243, one margin from the edge.
  int x = width - kMargin - static_cast<int>(specs.size()) * (kButtonWidth + kButtonGap) + kButtonGap;
  const int y = height - kMargin - kButtonHeight;
  for (const auto& spec : specs) {
    HWND button = child(WC_BUTTON, spec.text, WS_TABSTOP | (spec.id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), spec.id,
                        {x, y, x + kButtonWidth, y + kButtonHeight});
    // A hidden Apply button still takes its place in the row. A visible one starts disabled until
    // a page sends PSM_CHANGED.
    if (spec.id == ID_APPLY_NOW && (header->dwFlags & PSH_NOAPPLYNOW)) ShowWindow(button, SW_HIDE);
    else if (spec.id == ID_APPLY_NOW) EnableWindow(button, FALSE);
    x += kButtonWidth + kButtonGap;
  }
  // Runs before ShowPage, so the callback sees the finished sheet with no page created yet.
  if (header->pfnCallback) header->pfnCallback(sheet, PSCB_INITIALIZED, 0);
  // A start page past the end becomes the last one: with 3 pages, 7 gives 2.
  ShowPage(sheet, *raw, static_cast<int>(std::min<UINT>(header->nStartPage, header->nPages - 1)));
  return sheet;
}

}  // namespace

// Returns -1 for any failure in CreateSheet. A modeless sheet is returned at once as a window
// handle, while a modal one holds the call until it ends.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  HWND sheet = CreateSheet(header);
  if (!sheet) return -1;
  if (header->dwFlags & PSH_MODELESS) {
    ShowWindow(sheet, SW_SHOW);
    return reinterpret_cast<INT_PTR>(sheet);
  }
  ShowWindow(sheet, SW_HIDE);
  return ombrix::controls::RunModalDialog(sheet, header->hwndParent);
}
