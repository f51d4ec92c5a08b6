/*
 * Shows a field with the selected item and pops up a separate list window to choose from. Each
 * combo owns a heap-allocated ComboState from WM_NCCREATE to WM_NCDESTROY; the popup holds only
 * the combo's handle and reads the same state through it. Choices by key or click go through
 * Choose, which sends CBN_SELCHANGE, while selection changes made with CB_ messages do not. The
 * height a program gives the window is taken as the dropped list's, and the field's own height
 * follows from the font.
 */
#include "platform/controls/combo_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_drawing.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

using ombrix::controls::ControlColorBrush;
using ombrix::controls::ControlFont;
using ombrix::controls::PaintScope;

constexpr int kButtonWidth = 16;
constexpr WPARAM kDropKey = 0x73;  // F4
inline const LPCWSTR kListClass = u"ComboLBox";

struct Item {
  std::u16string text;
  ULONG_PTR data = 0;
};

struct ComboState {
  std::vector<Item> items;
  // An index into items, or -1 for no selection. Code that inserts or removes items must move it
  // along.
  int selected = -1;
  HFONT font = nullptr;
  // The greatest height of the dropped list in pixels; a list with few rows is made shorter.
  int droppedHeight = 100;
  HWND list = nullptr;  // the dropped list while it is shown
};

// Null before WM_NCCREATE and after WM_NCDESTROY; both window procedures then fall back to the
// default handling.
ComboState* State(HWND hwnd) { return reinterpret_cast<ComboState*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

// Folds ASCII letters only, so accented letters still differ by case. Sorting and searching both
// use it and therefore agree on what is equal.
std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c < 128) c = static_cast<char16_t>(std::tolower(c));
  return out;
}

void Notify(HWND hwnd, WORD code) {
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
               reinterpret_cast<LPARAM>(hwnd));
}

int LineHeight(const ComboState& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  // The font must be out of the DC before the DC is deleted; it belongs to the program.
  SelectObject(dc, old);
  DeleteDC(dc);
  return metrics.tmHeight;
}

int FieldHeight(const ComboState& state) { return LineHeight(state) + 8; }

// A position of -2 means add, in sorted place under CBS_SORT; -1 means append even under CBS_SORT;
// 0 or more means insert before that item. The result is the index the item got.
LRESULT Insert(HWND hwnd, ComboState& state, LONG_PTR position, LPCWSTR text) {
  Item item{text ? text : u"", 0};
  std::size_t at = state.items.size();
  if ((Style(hwnd) & CBS_SORT) && position == -2) {
    const std::u16string key = Folded(item.text);
    // Relies on the items being in folded order. upper_bound puts an equal text after those
    // already there: "banana" added to "apple", "Banana" gets index 2.
    at = static_cast<std::size_t>(std::upper_bound(state.items.begin(), state.items.end(), key, [](const std::u16string& k, const Item& i) {
                                    return k < Folded(i.text);
                                  }) - state.items.begin());
  } else if (position >= 0) {
    // A position equal to the item count is allowed and appends.
    if (static_cast<std::size_t>(position) > state.items.size()) return CB_ERR;
    at = static_cast<std::size_t>(position);
  }
  state.items.insert(state.items.begin() + static_cast<long>(at), item);
  // Keeps the same item selected: with 2 selected, an insertion at 1 makes it 3, and one at 3
  // changes nothing. With no selection, -1 is below any position and stays.
  if (state.selected >= static_cast<int>(at)) ++state.selected;
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT Find(const ComboState& state, WPARAM after, LPCWSTR text, bool exact) {
  if (!text) return CB_ERR;
  const std::u16string key = Folded(text);
  const int count = static_cast<int>(state.items.size());
  const int start = static_cast<int>(static_cast<LONG_PTR>(after));
  // The search starts after the given item, wraps round and tests that item last: with 3 items and
  // a start of 1 the order is 2, 0, 1. A negative start gives 0, 1, 2. An empty list skips the
  // loop, so there is no division by zero.
  for (int step = 1; step <= count; ++step) {
    const int i = ((start < 0 ? -1 : start) + step) % count;
    const std::u16string candidate = Folded(state.items[static_cast<std::size_t>(i)].text);
    // For a prefix search, a candidate shorter than the key does not match, and an empty key
    // matches the first item tested.
    if (exact ? candidate == key : candidate.compare(0, key.size(), key) == 0) return i;
  }
  return CB_ERR;
}

// A choice made by the user: selects and tells the parent.
void Choose(HWND hwnd, ComboState& state, int index) {
  // Callers may pass an index past either end, such as selected + 1 on the last item or -1 from
  // VK_END on an empty list. Those, and the item already selected, cause neither a change nor a
  // notification.
  if (index < 0 || index >= static_cast<int>(state.items.size()) || index == state.selected) return;
  state.selected = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, CBN_SELCHANGE);
}

void PaintField(HWND hwnd, ComboState& state) {
  PaintScope scope(hwnd, state.font);
  HDC dc = scope.dc();
  if (!dc) return;
  const bool enabled = IsWindowEnabled(hwnd);
  HBRUSH brush = ControlColorBrush(hwnd, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  RECT client = scope.client();
  client.bottom = std::min<LONG>(client.bottom, FieldHeight(state));
  RECT inner = client;
  DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(dc, &inner, enabled ? brush : GetSysColorBrush(COLOR_BTNFACE));
  RECT button = {inner.right - kButtonWidth, inner.top, inner.right, inner.bottom};
  RECT face = button;
  DrawEdge(dc, &face, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  const int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
  HBRUSH arrow = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // The arrow is four rows, 7, 5, 3 and 1 pixels wide, each starting one pixel further right.
  for (int row = 0; row < 4; ++row) {
    RECT line = {cx - 3 + row, cy - 1 + row, cx + 4 - row, cy + row};
    FillRect(dc, &line, arrow);
  }
  RECT field = {inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
  // While the list is down, its own highlight shows the selection, so the field drops its
  // highlight.
  const bool focused = GetFocus() == hwnd && !state.list;
  if (focused) {
    FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  if (state.selected >= 0) {
    const std::u16string& text = state.items[static_cast<std::size_t>(state.selected)].text;
    RECT area = {field.left + 2, field.top, field.right, field.bottom};
    // DT_NOPREFIX draws an ampersand in an item as it is instead of underlining the next letter.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (focused) DrawFocusRect(dc, &field);
}

void CloseList(HWND hwnd, ComboState& state, bool chosen) {
  if (!state.list) return;
  HWND list = state.list;
  // Cleared before the window is destroyed and the parent notified, so a call that comes back in
  // during those steps finds the list closed and returns at once.
  state.list = nullptr;
  DestroyWindow(list);
  Notify(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(hwnd, CBN_CLOSEUP);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void DropList(HWND hwnd, ComboState& state) {
  if (state.list || !IsWindowEnabled(hwnd)) return;
  // Sent before the rows are counted, so a parent that fills the combo in its CBN_DROPDOWN handler
  // gets a list of the right height.
  Notify(hwnd, CBN_DROPDOWN);
  RECT field;
  GetWindowRect(hwnd, &field);
  // An empty combo still drops a list one row high.
  const int rows = std::max<int>(1, static_cast<int>(state.items.size()));
  // With rows of 16 and a limit of 100, 3 items give 50 pixels, while 10 items would need 162 and
  // get 100.
  const int height = std::min(state.droppedHeight, rows * LineHeight(state) + 2);
  state.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kListClass, u"", WS_POPUP | WS_BORDER, field.left,
                               field.bottom, field.right - field.left, height, hwnd, nullptr, nullptr, nullptr);
  if (!state.list) return;
  // Links the popup to its combo. Until then ListProc finds no state and uses the default
  // handling, so this must come before the window is shown.
  SetWindowLongPtrW(state.list, 0, reinterpret_cast<LONG_PTR>(hwnd));
  // Shown without activation, so the combo keeps the focus and goes on receiving the keys.
  ShowWindow(state.list, SW_SHOWNA);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The dropped list: one row per item, the selected one highlighted; a click chooses.
LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, 0));
  ComboState* state = combo ? State(combo) : nullptr;
  if (!state) return DefWindowProcW(list, message, wParam, lParam);
  const int row = LineHeight(*state);
  switch (message) {
    case WM_PAINT: {
      PaintScope scope(list, state->font);
      HDC dc = scope.dc();
      if (!dc) return 0;
      RECT client = scope.client();
      FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
      FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
      SetBkMode(dc, TRANSPARENT);
      for (std::size_t i = 0; i < state->items.size(); ++i) {
        // Rows start one pixel down, below the frame: with a height of 16, item 2 covers 33 up to
        // 49. The hit test in WM_LBUTTONUP must mirror this.
        RECT line = {1, 1 + static_cast<LONG>(i) * row, client.right - 1, 1 + static_cast<LONG>(i + 1) * row};
        const bool selected = static_cast<int>(i) == state->selected;
        if (selected) FillRect(dc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        line.left += 2;
        const auto& text = state->items[i].text;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      // With rows of 16, y = 40 gives 39 / 16 = 2. The max guards against division by zero. A
      // click below the last item gives an index that Choose ignores, and the list still closes.
      const int index = (GET_Y_LPARAM(lParam) - 1) / std::max(1, row);
      // Choosing before closing lets the handlers of CBN_SELENDOK and CBN_CLOSEUP read the new
      // selection.
      Choose(combo, *state, index);
      CloseList(combo, *state, true);
      return 0;
    }
    default: return DefWindowProcW(list, message, wParam, lParam);
  }
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* state = new ComboState;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    // The height asked for at creation is kept as the list's; WM_CREATE then shrinks the window to
    // the field.
    if (auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam)) state->droppedHeight = std::max(create->cy, 1);
    return TRUE;
  }
  ComboState* state = State(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      // The pointer is cleared before the state is freed, so a later message cannot reach it.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete state;
      return 0;
    // Closes the popup while the state still exists; WM_NCDESTROY, which frees it, comes later.
    case WM_DESTROY: CloseList(hwnd, *state, false); return 0;
    case WM_CREATE:
      SetWindowPos(hwnd, nullptr, 0, 0, reinterpret_cast<const CREATESTRUCTW*>(lParam)->cx, FieldHeight(*state),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    case WM_WINDOWPOSCHANGING: {
      // The height asked for is the dropped list's; the window keeps the field's.
      auto* position = reinterpret_cast<WINDOWPOS*>(lParam);
      // Resizing a combo with a field of 24 to a height of 200 sets droppedHeight to 200 and
      // leaves the window at 24. A height equal to the field's is not taken as a list height,
      // which lets the control size itself without losing the old value.
      if (position && !(position->flags & SWP_NOSIZE) && position->cy != FieldHeight(*state)) {
        state->droppedHeight = std::max(position->cy, 1);
        position->cy = FieldHeight(*state);
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
    {
      // The font must be stored first, because FieldHeight measures with it.
      state->font = reinterpret_cast<HFONT>(wParam);
      RECT r;
      GetClientRect(hwnd, &r);
      // The resize below passes through WM_WINDOWPOSCHANGING, which can overwrite droppedHeight;
      // saving and restoring it keeps a font change from altering the list's height.
      const int dropped = state->droppedHeight;
      SetWindowPos(hwnd, nullptr, 0, 0, r.right, FieldHeight(*state), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      state->droppedHeight = dropped;
    }
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      const std::u16string text = state->selected >= 0 ? state->items[static_cast<std::size_t>(state->selected)].text : u"";
      // wParam is the buffer size including the terminator: for "Orange" and a size of 5, "Oran"
      // and a zero are written and 4 is returned.
      const std::size_t copied = std::min<std::size_t>(text.size(), wParam - 1);
      std::copy_n(text.data(), copied, reinterpret_cast<LPWSTR>(lParam));
      reinterpret_cast<LPWSTR>(lParam)[copied] = 0;
      return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH:
      return state->selected >= 0 ? static_cast<LRESULT>(state->items[static_cast<std::size_t>(state->selected)].text.size()) : 0;
    case WM_PAINT: PaintField(hwnd, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE:
      // A disabled combo must not keep an open list, so it closes as cancelled.
      if (!wParam) CloseList(hwnd, *state, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:  // a double click's second press
      SetFocus(hwnd);
      // A press on the field toggles the list; closing it this way counts as a cancel.
      if (state->list) CloseList(hwnd, *state, false);
      else DropList(hwnd, *state);
      return 0;
    case WM_KEYDOWN:
      // With no selection, -1 + 1 selects the first item. Past the last item Choose does nothing.
      if (wParam == VK_DOWN || wParam == VK_RIGHT) Choose(hwnd, *state, state->selected + 1);
      else if ((wParam == VK_UP || wParam == VK_LEFT) && state->selected > 0) Choose(hwnd, *state, state->selected - 1);
      else if (wParam == VK_HOME) Choose(hwnd, *state, 0);
      else if (wParam == VK_END) Choose(hwnd, *state, static_cast<int>(state->items.size()) - 1);
      else if (wParam == VK_ESCAPE || wParam == VK_RETURN) CloseList(hwnd, *state, wParam == VK_RETURN);
      else if (wParam == kDropKey) DropList(hwnd, *state);
      return 0;
    case CB_ADDSTRING: return Insert(hwnd, *state, -2, reinterpret_cast<LPCWSTR>(lParam));
    case CB_INSERTSTRING: return Insert(hwnd, *state, static_cast<LONG_PTR>(wParam) == -1 ? -1 : static_cast<LONG_PTR>(wParam), reinterpret_cast<LPCWSTR>(lParam));
    case CB_DELETESTRING: {
      // wParam is unsigned, so an index of -1 becomes a huge number and fails this test too.
      if (wParam >= state->items.size()) return CB_ERR;
      state->items.erase(state->items.begin() + static_cast<long>(wParam));
      // Deleting the selected item leaves no selection; deleting one before it moves the index
      // down, so 3 becomes 2 and the same item stays selected.
      if (state->selected == static_cast<int>(wParam)) state->selected = -1;
      else if (state->selected > static_cast<int>(wParam)) --state->selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(state->items.size());
    }
    case CB_RESETCONTENT:
      state->items.clear();
      state->selected = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return static_cast<LRESULT>(state->items.size());
    case CB_GETCURSEL: return state->selected;
    case CB_SETCURSEL: {
      const auto index = static_cast<LONG_PTR>(wParam);
      const bool valid = index >= 0 && static_cast<std::size_t>(index) < state->items.size();
      // An index out of range clears the selection. Passing -1 to do so on purpose therefore also
      // returns CB_ERR.
      state->selected = valid ? static_cast<int>(index) : -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return valid ? index : CB_ERR;
    }
    case CB_GETLBTEXT: {
      if (wParam >= state->items.size() || !lParam) return CB_ERR;
      const auto& text = state->items[wParam].text;
      // The message carries no buffer size: the caller must provide room for the length from
      // CB_GETLBTEXTLEN plus one for the terminator.
      std::copy(text.begin(), text.end(), reinterpret_cast<LPWSTR>(lParam));
      reinterpret_cast<LPWSTR>(lParam)[text.size()] = 0;
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN: return wParam < state->items.size() ? static_cast<LRESULT>(state->items[wParam].text.size()) : CB_ERR;
    case CB_GETITEMDATA: return wParam < state->items.size() ? static_cast<LRESULT>(state->items[wParam].data) : CB_ERR;
    case CB_SETITEMDATA:
      if (wParam >= state->items.size()) return CB_ERR;
      state->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return CB_OKAY;
    case CB_FINDSTRING: return Find(*state, wParam, reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_FINDSTRINGEXACT: return Find(*state, wParam, reinterpret_cast<LPCWSTR>(lParam), true);
    case CB_SELECTSTRING: {
      // Selects by prefix, without regard to ASCII case. If nothing matches, the present selection
      // stays.
      const LRESULT found = Find(*state, wParam, reinterpret_cast<LPCWSTR>(lParam), false);
      if (found != CB_ERR) SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) DropList(hwnd, *state);
      else CloseList(hwnd, *state, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return state->list ? TRUE : FALSE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW comboClass;
  comboClass.style = CS_DBLCLKS | CS_PARENTDC;
  comboClass.lpfnWndProc = ComboProc;
  // One slot, for the ComboState pointer. The list class below has one as well, for the combo's
  // window handle.
  comboClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  comboClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  comboClass.lpszClassName = WC_COMBOBOX;
  ombrix::user::RegisterSystemClass(comboClass);
  WNDCLASSEXW listClass;
  listClass.style = CS_DBLCLKS | CS_SAVEBITS;
  listClass.lpfnWndProc = ListProc;
  listClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  listClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  listClass.lpszClassName = kListClass;
  ombrix::user::RegisterSystemClass(listClass);
  return true;
}();

}  // namespace
