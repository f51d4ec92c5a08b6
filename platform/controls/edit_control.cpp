#include "platform/controls/edit_control.h"

#include <algorithm>
#include <memory>
#include <string>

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

constexpr std::size_t kDefaultLimit = 30000;

struct EditState {
  std::u16string text;
  std::size_t anchor = 0;  // the fixed end of the selection
  std::size_t caret = 0;   // the moving end, where the caret is
  int scroll = 0;          // pixels scrolled to the left
  HFONT font = nullptr;
  int leftMargin = 0;
  int rightMargin = 0;
  std::size_t limit = kDefaultLimit;
  bool modified = false;
  bool dragging = false;
  std::u16string cue;
  bool cueWhenFocused = false;
};

EditState* State(HWND hwnd) { return reinterpret_cast<EditState*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
bool HasBorder(HWND hwnd) { return (Style(hwnd) & WS_BORDER) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE); }

void Notify(HWND hwnd, WORD code) {
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
               reinterpret_cast<LPARAM>(hwnd));
}

// The area the text is drawn in: inside the border and the margins.
RECT TextArea(HWND hwnd, const EditState& state) {
  RECT area;
  GetClientRect(hwnd, &area);
  if (HasBorder(hwnd)) InflateRect(&area, -2, -2);
  area.left += state.leftMargin;
  area.right -= state.rightMargin;
  if (area.right < area.left) area.right = area.left;
  return area;
}

template <typename Use>
auto WithFontDc(const EditState& state, Use use) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  auto result = use(dc);
  SelectObject(dc, old);
  DeleteDC(dc);
  return result;
}

int WidthOf(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void KeepCaretVisible(HWND hwnd, EditState& state) {
  if (Style(hwnd) & ES_MULTILINE) return;
  const RECT area = TextArea(hwnd, state);
  const int x = WithFontDc(state, [&](HDC dc) { return WidthOf(dc, std::u16string_view(state.text).substr(0, state.caret)); });
  const int width = area.right - area.left;
  if (x - state.scroll > width) state.scroll = x - width + width / 4;
  if (x - state.scroll < 0) state.scroll = std::max(0, x - width / 4);
  if (!(Style(hwnd) & ES_AUTOHSCROLL)) state.scroll = 0;
}

void Select(HWND hwnd, EditState& state, std::size_t anchor, std::size_t caret) {
  state.anchor = std::min(anchor, state.text.size());
  state.caret = std::min(caret, state.text.size());
  KeepCaretVisible(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void Changed(HWND hwnd, EditState& state) {
  state.modified = true;
  KeepCaretVisible(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with text (cut to the limit); answers whether anything changed.
bool Replace(HWND hwnd, EditState& state, std::u16string text) {
  const std::size_t from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
  const std::size_t room = state.limit - std::min(state.limit, state.text.size() - (to - from));
  if (text.size() > room) {
    text.resize(room);
    Notify(hwnd, EN_MAXTEXT);
  }
  if (text.empty() && from == to) return false;
  state.text.replace(from, to - from, text);
  state.anchor = state.caret = from + text.size();
  return true;
}

std::size_t CharFromX(HWND hwnd, const EditState& state, int x) {
  const RECT area = TextArea(hwnd, state);
  const int target = x - area.left + state.scroll;
  return WithFontDc(state, [&](HDC dc) {
    int previous = 0;
    for (std::size_t i = 1; i <= state.text.size(); ++i) {
      const int width = WidthOf(dc, std::u16string_view(state.text).substr(0, i));
      if (target < (previous + width) / 2 + (previous + width) % 2) return i - 1;
      previous = width;
    }
    return state.text.size();
  });
}

void PaintSingleLine(HWND hwnd, EditState& state, HDC dc, const RECT& area, bool focused) {
  const std::size_t from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
  const bool showSelection = from != to && (focused || (Style(hwnd) & ES_NOHIDESEL));
  const COLORREF text = GetTextColor(dc);
  std::u16string_view all(state.text);
  int x = area.left - state.scroll;
  auto run = [&](std::u16string_view piece, bool selected) {
    const int width = WidthOf(dc, piece);
    if (selected) {
      RECT box = {x, area.top, x + width, area.bottom};
      IntersectRect(&box, &box, &area);
      FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, text);
    }
    ExtTextOutW(dc, x, area.top, ETO_CLIPPED, &area, piece.data(), static_cast<UINT>(piece.size()), nullptr);
    x += width;
  };
  if (showSelection) {
    run(all.substr(0, from), false);
    run(all.substr(from, to - from), true);
    run(all.substr(to), false);
  } else {
    run(all, false);
  }
  SetTextColor(dc, text);
  if (focused && IsWindowEnabled(hwnd)) {
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    const int caretX = area.left - state.scroll + WidthOf(dc, all.substr(0, state.caret));
    RECT caret = {caretX, area.top, caretX + 1, area.top + metrics.tmHeight};
    IntersectRect(&caret, &caret, &area);
    HBRUSH brush = CreateSolidBrush(text);
    FillRect(dc, &caret, brush);
    DeleteObject(brush);
  }
}

void Paint(HWND hwnd, EditState& state) {
  PaintScope scope(hwnd, state.font);
  HDC dc = scope.dc();
  if (!dc) return;
  const DWORD style = Style(hwnd);
  const bool readOnly = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
  HBRUSH brush = ControlColorBrush(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT client = scope.client();
  FillRect(dc, &client, brush);
  if (HasBorder(hwnd)) DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  SetBkMode(dc, TRANSPARENT);
  const RECT area = TextArea(hwnd, state);
  const bool focused = GetFocus() == hwnd;
  if (state.text.empty() && !state.cue.empty() && (!focused || state.cueWhenFocused)) {
    const COLORREF text = GetTextColor(dc);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT cueArea = area;
    DrawTextW(dc, state.cue.c_str(), static_cast<int>(state.cue.size()), &cueArea, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE);
    SetTextColor(dc, text);
  }
  if (style & ES_MULTILINE) {
    RECT box = area;
    DrawTextW(dc, state.text.c_str(), static_cast<int>(state.text.size()), &box, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_EXPANDTABS);
    return;
  }
  PaintSingleLine(hwnd, state, dc, area, focused);
}

bool Typed(HWND hwnd, EditState& state, WCHAR unit) {
  const DWORD style = Style(hwnd);
  if (style & ES_READONLY) return false;
  if (unit == u'\b') {
    if (state.anchor == state.caret && state.caret > 0) state.anchor = state.caret - 1;
    return Replace(hwnd, state, {});
  }
  if (unit == u'\r' || unit == u'\n') return (style & ES_MULTILINE) && (style & ES_WANTRETURN) && Replace(hwnd, state, u"\r\n");
  if (unit < 0x20) return false;
  if ((style & ES_NUMBER) && (unit < u'0' || unit > u'9')) return false;
  std::u16string inserted(1, unit);
  if (style & ES_UPPERCASE) inserted[0] = static_cast<char16_t>(unit < 128 ? std::toupper(unit) : unit);
  if (style & ES_LOWERCASE) inserted[0] = static_cast<char16_t>(unit < 128 ? std::tolower(unit) : unit);
  return Replace(hwnd, state, inserted);
}

void KeyDown(HWND hwnd, EditState& state, WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  auto move = [&](std::size_t caret) { Select(hwnd, state, shift ? state.anchor : caret, caret); };
  const std::size_t from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
  switch (key) {
    case VK_LEFT: move(shift || from == to ? (state.caret ? state.caret - 1 : 0) : from); break;
    case VK_RIGHT: move(shift || from == to ? std::min(state.caret + 1, state.text.size()) : to); break;
    case VK_HOME: move(0); break;
    case VK_END: move(state.text.size()); break;
    case VK_DELETE:
      if (Style(hwnd) & ES_READONLY) break;
      if (from == to && to < state.text.size()) state.caret = to + 1, state.anchor = to;
      if (Replace(hwnd, state, {})) Changed(hwnd, state);
      break;
    default: break;
  }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* state = new EditState;
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) state->text = create->lpszName;
    return TRUE;
  }
  EditState* state = State(hwnd);
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      SetWindowLongPtrW(hwnd, 0, 0);
      delete state;
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if ((Style(hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT:
      state->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      if (state->text.size() > state->limit) state->text.resize(state->limit);
      state->anchor = state->caret = 0;
      state->scroll = 0;
      state->modified = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      const std::size_t copied = std::min<std::size_t>(state->text.size(), wParam - 1);
      std::copy_n(state->text.data(), copied, reinterpret_cast<LPWSTR>(lParam));
      reinterpret_cast<LPWSTR>(lParam)[copied] = 0;
      return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(state->text.size());
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT: Paint(hwnd, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_CHAR:
      if (Typed(hwnd, *state, static_cast<WCHAR>(wParam))) Changed(hwnd, *state);
      return 0;
    case WM_KEYDOWN: KeyDown(hwnd, *state, wParam); return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const std::size_t at = CharFromX(hwnd, *state, GET_X_LPARAM(lParam));
      Select(hwnd, *state, (wParam & MK_SHIFT) ? state->anchor : at, at);
      state->dragging = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (state->dragging) Select(hwnd, *state, state->anchor, CharFromX(hwnd, *state, GET_X_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (state->dragging) {
        state->dragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case EM_GETSEL: {
      const auto from = static_cast<DWORD>(std::min(state->anchor, state->caret));
      const auto to = static_cast<DWORD>(std::max(state->anchor, state->caret));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(from, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(to, 0xFFFF))));
    }
    case EM_SETSEL: {
      // -1 as the start removes the selection; -1 (or past the end) as the end means the end.
      const auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
      const std::size_t size = state->text.size();
      if (start == -1) Select(hwnd, *state, state->caret, state->caret);
      else Select(hwnd, *state, static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
      return 0;
    }
    case EM_REPLACESEL:
      if (Replace(hwnd, *state, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"")) Changed(hwnd, *state);
      return 0;
    case EM_SCROLLCARET: KeepCaretVisible(hwnd, *state); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case EM_GETMODIFY: return state->modified ? TRUE : FALSE;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return 1 + static_cast<LRESULT>(std::count(state->text.begin(), state->text.end(), u'\n'));
    case EM_LIMITTEXT: state->limit = wParam ? static_cast<std::size_t>(wParam) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(state->limit);
    case EM_SETREADONLY: {
      const DWORD style = Style(hwnd);
      SetWindowLongPtrW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETMARGINS: {
      const bool fromFont = LOWORD(lParam) == EC_USEFONTINFO;
      const int fontMargin = fromFont ? WithFontDc(*state, [](HDC dc) {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        return static_cast<int>(metrics.tmAveCharWidth / 2);
      }) : 0;
      if (wParam & EC_LEFTMARGIN) state->leftMargin = fromFont ? fontMargin : static_cast<SHORT>(LOWORD(lParam));
      if (wParam & EC_RIGHTMARGIN) state->rightMargin = fromFont ? fontMargin : static_cast<SHORT>(HIWORD(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_GETMARGINS:
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(state->leftMargin), static_cast<WORD>(state->rightMargin)));
    case EM_SETCUEBANNER:
      state->cue = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      state->cueWhenFocused = wParam != 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETCUEBANNER: {
      if (!wParam || lParam <= 0) return FALSE;
      const std::size_t copied = std::min<std::size_t>(state->cue.size(), static_cast<std::size_t>(lParam) - 1);
      std::copy_n(state->cue.data(), copied, reinterpret_cast<LPWSTR>(wParam));
      reinterpret_cast<LPWSTR>(wParam)[copied] = 0;
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW editClass;
  editClass.style = CS_DBLCLKS | CS_PARENTDC;
  editClass.lpfnWndProc = EditProc;
  editClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  editClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  editClass.lpszClassName = WC_EDIT;
  ombrix::user::RegisterSystemClass(editClass);
  return true;
}();

}  // namespace
