/*
 * Runs a pop-up menu as a modal loop around a window of its own. TrackPopupMenuEx tells the owner
 * that the menu is about to show, copies the items, lays them out, creates the window and pumps
 * messages until MenuProc records a result through Finish. The shared state is a MenuWindowState
 * on TrackPopupMenuEx's stack, reached through window slot 0, while t_shownMenu marks the thread
 * as having a menu up. Layout has to run before the window is created, because it gives both the
 * window size and the rectangles that painting and hit testing use.
 */
#include "platform/controls/popup_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_drawing.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_items.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

using ombrix::controls::ControlFont;
using ombrix::controls::FindMenu;
using ombrix::controls::MenuItem;
using ombrix::controls::PaintScope;

constexpr UINT kChoose = WM_USER + 0x3F0;  // wParam: the command chosen (automation or click)
constexpr UINT kDismiss = WM_USER + 0x3F1;
constexpr int kSeparatorHeight = 8;
constexpr int kLeftGap = 20;
constexpr int kRightGap = 20;

// Layout pushes one rectangle per item, separators included, so one index serves items, rects and
// hot. A hot of -1 means no highlight, and a chosen of 0 means dismissed.
struct MenuWindowState {
  HMENU menu = nullptr;
  std::vector<MenuItem> items;  // a copy, as the menu was when shown
  std::vector<RECT> rects;
  int hot = -1;
  bool done = false;
  UINT chosen = 0;
};

// Null until TrackPopupMenuEx stores the pointer and again once it clears it, so callers have to
// test the result.
MenuWindowState* State(HWND hwnd) { return reinterpret_cast<MenuWindowState*>(GetWindowLongPtrW(hwnd, 0)); }

thread_local HWND t_shownMenu = nullptr;

// An item with a submenu fails too, so clicking it neither chooses anything nor closes the menu.
bool Selectable(const MenuItem& item) {
  return !(item.type & MFT_SEPARATOR) && !(item.state & (MF_GRAYED | MF_DISABLED)) && !item.submenu;
}

int LineHeight() {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(nullptr));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmHeight + 6;
}

// Stacks the items from y = 3 and returns the window size with a 3-pixel border. With a line
// height of 19, an item, a separator and an item take 3..22, 22..30 and 30..49, so the height is
// 52. A widest text of 60 gives 60 + 20 + 20 = 100 and a window width of 106.
SIZE Layout(MenuWindowState& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(nullptr));
  const int line = LineHeight();
  int width = 80, y = 3;
  state.rects.clear();
  for (const MenuItem& item : state.items) {
    const int height = (item.type & MFT_SEPARATOR) ? kSeparatorHeight : line;
    SIZE text{};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
    width = std::max<int>(width, text.cx + kLeftGap + kRightGap);
    state.rects.push_back({3, y, 0, y + height});
    y += height;
  }
  // The right edges wait until here because the widest text is known only after the loop.
  for (auto& r : state.rects) r.right = width + 3;
  SelectObject(dc, old);
  DeleteDC(dc);
  return {width + 6, y + 3};
}

void DrawTick(HDC dc, int x, int y, HBRUSH brush) {
  for (int i = 0; i < 7; ++i) {
    // drop runs 0, 1, 2, 3, 2, 1, 0 over the seven columns, each 3 pixels tall, so the stroke goes
    // down to the fourth column and back up.
    const int drop = i < 3 ? i : 4 - i + 2;
    RECT column = {x + i, y + drop - 1, x + i + 1, y + drop + 2};
    FillRect(dc, &column, brush);
  }
}

void Paint(HWND hwnd, MenuWindowState& state) {
  PaintScope scope(hwnd, nullptr);
  HDC dc = scope.dc();
  if (!dc) return;
  RECT client = scope.client();
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < state.items.size(); ++i) {
    const MenuItem& item = state.items[i];
    RECT r = state.rects[i];
    if (item.type & MFT_SEPARATOR) {
      // A separator at 22..30 gets the rectangle 25..27, and BF_TOP draws just its upper edge as
      // the etched line.
      RECT line = {r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    const bool grey = item.state & (MF_GRAYED | MF_DISABLED);
    const bool hot = static_cast<int>(i) == state.hot;
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    const int textColor = grey ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    if (item.state & MF_CHECKED) DrawTick(dc, r.left + 6, (r.top + r.bottom) / 2 - 3, GetSysColorBrush(textColor));
    // Text after a tab is drawn right-aligned as the shortcut: "Copy\tCtrl+C" splits into "Copy"
    // and "Ctrl+C". Without a tab, find gives npos and substr keeps the whole text.
    const std::size_t tab = item.text.find(u'\t');
    const std::u16string label = item.text.substr(0, tab);
    RECT text = {r.left + kLeftGap, r.top, r.right - kRightGap / 2, r.bottom};
    // The light copy, one pixel down and right, must be drawn first so that the grey text lands on
    // top and looks engraved. It is left out on the highlight background.
    if (grey && !hot) {
      RECT shifted = text;
      OffsetRect(&shifted, 1, 1);
      SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &shifted, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SetTextColor(dc, GetSysColor(textColor));
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (tab != std::u16string::npos) {
      const std::u16string shortcut = item.text.substr(tab + 1);
      DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
  }
}

int ItemAt(const MenuWindowState& state, POINT point) {
  for (std::size_t i = 0; i < state.rects.size(); ++i)
    if (PtInRect(&state.rects[i], point)) return static_cast<int>(i);
  return -1;
}

// Ends the menu's loop, which may be waiting for a message (a choice can come sent).
void Finish(HWND hwnd, MenuWindowState& state, UINT chosen) {
  // Only records the result; the window stays up until TrackPopupMenuEx leaves its loop and
  // destroys it.
  state.done = true;
  state.chosen = chosen;
  PostMessageW(hwnd, WM_NULL, 0, 0);
}

// With nothing highlighted, Down starts at the first item and Up at the last.
void MoveHot(HWND hwnd, MenuWindowState& state, int step) {
  const int count = static_cast<int>(state.items.size());
  const int start = state.hot >= 0 ? state.hot : step > 0 ? -1 : count;
  // Adding count before the modulo keeps Up from going negative: with 3 items, from 0, (0 - 1 + 3)
  // % 3 = 2. Separators are passed over, but greyed items can be highlighted; Enter on one does
  // nothing. The tries limit ends the search when there are only separators, and an empty menu
  // never reaches the modulo.
  for (int tries = 0, at = start; tries < count; ++tries) {
    at = (at + step + count) % count;
    if (!(state.items[static_cast<std::size_t>(at)].type & MFT_SEPARATOR)) {
      state.hot = at;
      break;
    }
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT MenuProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MenuWindowState* state = State(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_PAINT: Paint(hwnd, *state); return 0;
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case MN_GETHMENU: return reinterpret_cast<LRESULT>(state->menu);
    case WM_MOUSEMOVE: {
      const int at = ItemAt(*state, point);
      if (at != state->hot) {
        state->hot = at;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      RECT client;
      GetClientRect(hwnd, &client);
      // Capture delivers clicks made elsewhere too, with coordinates outside the client area;
      // those dismiss the menu.
      if (!PtInRect(&client, point)) Finish(hwnd, *state, 0);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      const int at = ItemAt(*state, point);
      if (at >= 0 && Selectable(state->items[static_cast<std::size_t>(at)])) Finish(hwnd, *state, state->items[static_cast<std::size_t>(at)].id);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) Finish(hwnd, *state, 0);
      else if (wParam == VK_DOWN) MoveHot(hwnd, *state, 1);
      else if (wParam == VK_UP) MoveHot(hwnd, *state, -1);
      else if (wParam == VK_RETURN && state->hot >= 0 && Selectable(state->items[static_cast<std::size_t>(state->hot)]))
        Finish(hwnd, *state, state->items[static_cast<std::size_t>(state->hot)].id);
      return 0;
    case kChoose: {
      for (const MenuItem& item : state->items)
        if (item.id == static_cast<UINT>(wParam) && Selectable(item)) {
          Finish(hwnd, *state, item.id);
          return TRUE;
        }
      return FALSE;
    }
    case kDismiss:
    case WM_CANCELMODE: Finish(hwnd, *state, 0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW menuClass;
  menuClass.style = CS_DBLCLKS | CS_SAVEBITS;
  menuClass.lpfnWndProc = MenuProc;
  // Reserves the slot at index 0 that State reads; without it the state pointer could not be
  // stored.
  menuClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  menuClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  menuClass.lpszClassName = kPopupMenuClass;
  ombrix::user::RegisterSystemClass(menuClass);
  return true;
}();

// Moves the anchor point to the window's top-left corner. For a width of 106 and x = 200, right
// alignment gives 94 and centre alignment 147; right and bottom win if both flags of a pair are
// set.
POINT Place(SIZE size, UINT flags, int x, int y) {
  POINT at{x, y};
  if (flags & TPM_RIGHTALIGN) at.x -= size.cx;
  else if (flags & TPM_CENTERALIGN) at.x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) at.y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) at.y -= size.cy / 2;
  return at;
}

}  // namespace

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
  auto items = FindMenu(menu);
  // A thread shows one menu at a time, so a call made from within a running menu loop fails here.
  if (!items || !IsWindow(owner) || t_shownMenu) return FALSE;
  const bool notify = !(flags & TPM_NONOTIFY);
  if (notify) SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  MenuWindowState state;
  state.menu = menu;
  state.items = FindMenu(menu)->items;  // as changed by WM_INITMENUPOPUP
  const SIZE size = Layout(state);
  const POINT at = Place(size, flags, x, y);
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPopupMenuClass, u"", WS_POPUP, at.x, at.y, size.cx, size.cy,
                                owner, nullptr, nullptr, nullptr);
  if (!window) return FALSE;
  SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(&state));
  // Shown without activation, so the keyboard focus stays where it was; that is why the loop
  // redirects key messages to this window.
  ShowWindow(window, SW_SHOWNA);
  SetCapture(window);
  t_shownMenu = window;
  MSG message;
  while (!state.done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT was meant for an outer loop, so it is posted again with its exit code. chosen is
      // still 0 then, which counts as dismissal.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Keys go to the menu while it is shown.
    if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) message.hwnd = window;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Cleared before WM_EXITMENULOOP is sent, so the owner can open another menu while handling it.
  t_shownMenu = nullptr;
  if (GetCapture() == window) ReleaseCapture();
  // state is a local variable, so the slot is emptied before DestroyWindow; the messages sent
  // during destruction then get default handling.
  SetWindowLongPtrW(window, 0, 0);
  DestroyWindow(window);
  if (notify) SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(state.chosen);
  if (!state.chosen) return FALSE;
  // Posted, so the owner handles the command after this function has returned.
  PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(state.chosen), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

BOOL EndMenu() {
  if (!t_shownMenu) return FALSE;
  // TRUE means only that the request is queued; the menu goes away when its loop handles it.
  PostMessageW(t_shownMenu, kDismiss, 0, 0);
  return TRUE;
}

namespace ombrix::controls {

BOOL ChooseMenuItem(HWND menuWindow, UINT command) {
  // Sent, so that the menu's own thread makes the choice and its loop ends.
  return SendMessageW(menuWindow, kChoose, command, 0) ? TRUE : FALSE;
}

BOOL GetMenuWindowItemRect(HWND menuWindow, int position, LPRECT rect) {
  auto* state = State(menuWindow);
  if (!state || !rect || position < 0 || static_cast<std::size_t>(position) >= state->rects.size()) return FALSE;
  *rect = state->rects[static_cast<std::size_t>(position)];
  return TRUE;
}

}  // namespace ombrix::controls
