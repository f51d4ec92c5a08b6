/*
 * Runs a text box as a window procedure: messages change one EditState per window, and the box is
 * then repainted from it. Typing, deleting and pasting go through Replace, which alters the text
 * and the selection; when it answers true, the caller runs Changed, which brings the caret into
 * view and tells the parent. Line layout is not stored: LayOut works it out from the text, the
 * font and the window size whenever scrolling, hit testing or painting needs it. A mouse press
 * starts either a selection drag or a drag of the scroll bar's thumb, and both take the mouse
 * capture.
 */
#include "platform/controls/edit_control.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/controls/control_drawing.h"
#include "platform/controls/edit_lines.h"
#include "platform/controls/scroll_bar.h"
#include "platform/controls/text_words.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/clipboard.h"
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
using ombrix::controls::EditLine;
using ombrix::controls::LineOfCharacter;
using ombrix::controls::PaintScope;
using ombrix::controls::ScrollBarHit;
using ombrix::controls::ScrollRange;
using ombrix::controls::WordAround;

// Counted in UTF-16 units, like every offset here; it holds until EM_LIMITTEXT sets another.
constexpr std::size_t kDefaultLimit = 30000;

// One per window, made in WM_NCCREATE and deleted in WM_NCDESTROY. `anchor` and `caret` are
// offsets between 0 and the text's size, in either order: a selection dragged leftwards has the
// caret before the anchor, so code that needs a range takes the smaller and the larger of the two.
struct EditState {
  std::u16string text;
  std::size_t anchor = 0;  // the fixed end of the selection
  std::size_t caret = 0;   // the moving end, where the caret is
  int scroll = 0;          // pixels scrolled to the left (one line)
  int firstLine = 0;       // the top line shown (multi-line)
  int thumbGrab = -1;      // while the scroll bar's thumb is dragged: where in it the mouse holds it
  // Set by WM_SETFONT and never deleted here; the handle stays the sender's.
  HFONT font = nullptr;
  int leftMargin = 0;
  int rightMargin = 0;
  std::size_t limit = kDefaultLimit;
  bool modified = false;
  bool dragging = false;
  std::u16string cue;
  bool cueWhenFocused = false;
};

// Null until WM_NCCREATE has stored the state and again once WM_NCDESTROY has cleared it.
EditState* State(HWND hwnd) { return reinterpret_cast<EditState*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
bool HasBorder(HWND hwnd) { return (Style(hwnd) & WS_BORDER) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE); }
bool IsMultiLine(HWND hwnd) { return Style(hwnd) & ES_MULTILINE; }
// Both bits are needed, so WS_VSCROLL on a single-line box gives it no bar and takes no room from
// its text.
bool HasScrollBar(HWND hwnd) { return (Style(hwnd) & (ES_MULTILINE | WS_VSCROLL)) == (ES_MULTILINE | WS_VSCROLL); }
// Multi-line boxes wrap unless they scroll sideways.
bool Wraps(HWND hwnd) { return !(Style(hwnd) & (ES_AUTOHSCROLL | WS_HSCROLL)); }

void Notify(HWND hwnd, WORD code) {
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
               reinterpret_cast<LPARAM>(hwnd));
}

RECT InsideBorder(HWND hwnd) {
  RECT area;
  GetClientRect(hwnd, &area);
  // Two pixels is the thickness of the sunken edge that Paint draws.
  if (HasBorder(hwnd)) InflateRect(&area, -2, -2);
  return area;
}

// The vertical scroll bar's strip along the right edge, inside the border.
RECT ScrollBarArea(HWND hwnd) {
  RECT bar = InsideBorder(hwnd);
  // In a box narrower than the bar, the bar shrinks to the box instead of reaching past its left
  // side.
  bar.left = std::max(bar.left, bar.right - GetSystemMetrics(SM_CXVSCROLL));
  return bar;
}

// The area the text is drawn in: inside the border, the scroll bar and the margins.
RECT TextArea(HWND hwnd, const EditState& state) {
  RECT area = InsideBorder(hwnd);
  if (HasScrollBar(hwnd)) area.right = ScrollBarArea(hwnd).left;
  area.left += state.leftMargin;
  area.right -= state.rightMargin;
  // Margins wider than the box leave an empty area, never one of negative width, which the
  // wrapping and scrolling sums would otherwise receive.
  if (area.right < area.left) area.right = area.left;
  return area;
}

// Lends `use` a memory DC with the box's font selected, for measuring outside WM_PAINT. The DC is
// gone when this returns, so `use` must answer a plain value and not keep the DC.
template <typename Use>
auto WithFontDc(const EditState& state, Use use) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  auto result = use(dc);
  // The old font goes back first, so that the DC is not deleted with the control's font still
  // selected in it.
  SelectObject(dc, old);
  DeleteDC(dc);
  return result;
}

int WidthOf(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// The character nearest to `x` pixels from the start of the line.
std::size_t CharInLine(HDC dc, const EditState& state, const EditLine& line, int x) {
  // Measures ever longer prefixes and stops at the first character whose middle, rounded up, lies
  // right of `x`. For a character spanning pixels 10 to 17 the middle is 27 / 2 + 1 = 14: `x` of
  // 13 answers the place before it, 14 goes on to the next. An `x` beyond the last middle answers
  // the line's end.
  const std::u16string_view text = std::u16string_view(state.text).substr(line.start, line.length);
  int previous = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    const int width = WidthOf(dc, text.substr(0, i));
    if (x < (previous + width) / 2 + (previous + width) % 2) return line.start + i - 1;
    previous = width;
  }
  return line.End();
}

// The lines as the box shows them now, and how many of them fit whole.
struct Layout {
  // Holds at least one line even for empty text, so callers may clamp an index to size() - 1 and
  // use it unchecked.
  std::vector<EditLine> lines;
  int lineHeight = 1;
  int visible = 1;
  ScrollRange Range(int firstLine) const { return {static_cast<int>(lines.size()), visible, firstLine}; }
};

// Built afresh on each call, so a new text, font, style or window size needs no cache cleared.
Layout LayOut(HWND hwnd, const EditState& state) {
  const RECT area = TextArea(hwnd, state);
  return WithFontDc(state, [&](HDC dc) {
    Layout layout;
    if (IsMultiLine(hwnd)) layout.lines = ombrix::controls::LayOutEditLines(dc, state.text, area.right - area.left, Wraps(hwnd));
    else layout.lines = {EditLine{0, state.text.size()}};
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    // At least 1, as the next line and CharFromPoint divide by it.
    layout.lineHeight = std::max<int>(1, metrics.tmHeight);
    // Only whole lines count: an area 50 pixels high with lines of 16 gives 3. A box too low for
    // one line still counts 1, so paging always asks for a move.
    layout.visible = std::max<int>(1, (area.bottom - area.top) / layout.lineHeight);
    return layout;
  });
}

// The top line, within the range however the box was resized since it was set.
int TopLine(const EditState& state, const Layout& layout) { return std::clamp(state.firstLine, 0, layout.Range(0).Last()); }

// Puts `target` at the top, within the range; answers by how many lines the text moved.
int ScrollTo(HWND hwnd, EditState& state, const Layout& layout, long long target) {
  // Measured from the clamped top line, the one really shown, since the stored one may be out of
  // range after a resize.
  const int from = TopLine(state, layout);
  // `target` is 64 bits wide so that a caller can add any LONG to the top line without overflow
  // before the clamp here.
  state.firstLine = static_cast<int>(std::clamp<long long>(target, 0, layout.Range(0).Last()));
  if (state.firstLine != from) InvalidateRect(hwnd, nullptr, TRUE);
  return state.firstLine - from;
}

// A scroll bar's request (WM_VSCROLL, EM_SCROLL); answers by how many lines the text moved.
int ScrollFor(HWND hwnd, EditState& state, WORD request, int position) {
  // `position` matters only to the two thumb requests; the others are relative to the top line or
  // go to an end.
  const Layout layout = LayOut(hwnd, state);
  const int top = TopLine(state, layout);
  const auto all = static_cast<long long>(layout.lines.size());
  switch (request) {
    case SB_LINEUP: return ScrollTo(hwnd, state, layout, top - 1);
    case SB_LINEDOWN: return ScrollTo(hwnd, state, layout, top + 1);
    case SB_PAGEUP: return ScrollTo(hwnd, state, layout, top - layout.visible);
    case SB_PAGEDOWN: return ScrollTo(hwnd, state, layout, top + layout.visible);
    case SB_TOP: return ScrollTo(hwnd, state, layout, 0);
    // The line count lies past the last possible top line; ScrollTo clamps it to that.
    case SB_BOTTOM: return ScrollTo(hwnd, state, layout, all);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return ScrollTo(hwnd, state, layout, position);
    // SB_ENDSCROLL ends up here: it only marks the end of a scroll and moves nothing.
    default: return 0;
  }
}

// A negative count scrolls towards the start. The answer says whether the box is multi-line, not
// whether anything moved.
LRESULT LineScroll(HWND hwnd, EditState& state, LONG lines) {
  if (!IsMultiLine(hwnd)) return FALSE;
  const Layout layout = LayOut(hwnd, state);
  ScrollTo(hwnd, state, layout, static_cast<long long>(TopLine(state, layout)) + lines);
  return TRUE;
}

// Answers the lines moved in the low word, TRUE in the high one; FALSE for other requests.
LRESULT ScrollRequest(HWND hwnd, EditState& state, WPARAM request) {
  // The line and page requests are 0 to 3, so this one comparison turns away thumb, top, bottom
  // and end requests.
  if (!IsMultiLine(hwnd) || request > SB_PAGEDOWN) return FALSE;
  const int moved = ScrollFor(hwnd, state, static_cast<WORD>(request), 0);
  // The count is signed but packed as a WORD: one line up is -1, stored as 0xFFFF, and the answer
  // is 0x0001FFFF. Readers must take the low word as a SHORT.
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(moved)), TRUE));
}

// The top line of a multi-line box; the first character shown of a single line.
LRESULT FirstVisible(HWND hwnd, const EditState& state) {
  if (IsMultiLine(hwnd)) return TopLine(state, LayOut(hwnd, state));
  // The scrolled-off width serves as the `x` to look up, so a first character that is at least
  // half hidden no longer counts as shown.
  return static_cast<LRESULT>(WithFontDc(state, [&](HDC dc) { return CharInLine(dc, state, {0, state.text.size()}, state.scroll); }));
}

// Three lines per notch of the wheel, through EM_LINESCROLL as a subclass would see it.
LRESULT Wheel(HWND hwnd, WPARAM wParam) {
  // The high word is signed, positive when the wheel turns away from the user, and that must
  // scroll up, hence the minus: 120 gives -3 lines, -240 gives 6.
  const int lines = -static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wParam))) / 120 * 3;
  SendMessageW(hwnd, EM_LINESCROLL, 0, lines);
  return 0;
}

// Sent as a message instead of calling ScrollFor, so a subclass sees the box's own scrolling too.
// The position travels in the high word, where the WM_VSCROLL case reads it.
void SendScroll(HWND hwnd, WORD request, int position = 0) {
  SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(request, static_cast<WORD>(position)), 0);
}

// A press on the scroll bar scrolls as its part asks, or takes the thumb; answers whether the
// press was on the bar.
bool ScrollBarPressed(HWND hwnd, EditState& state, POINT point) {
  const RECT bar = ScrollBarArea(hwnd);
  if (!HasScrollBar(hwnd) || !PtInRect(&bar, point)) return false;
  const Layout layout = LayOut(hwnd, state);
  // The parts are worked out from the same strip and range that PaintLines draws with, so a press
  // hits what is on screen.
  const auto parts = ombrix::controls::VerticalScrollBarParts(bar, layout.Range(TopLine(state, layout)));
  switch (ombrix::controls::HitVerticalScrollBar(parts, point)) {
    case ScrollBarHit::kUpArrow: SendScroll(hwnd, SB_LINEUP); break;
    case ScrollBarHit::kDownArrow: SendScroll(hwnd, SB_LINEDOWN); break;
    case ScrollBarHit::kPageUp: SendScroll(hwnd, SB_PAGEUP); break;
    case ScrollBarHit::kPageDown: SendScroll(hwnd, SB_PAGEDOWN); break;
    case ScrollBarHit::kThumb:
      // Remembers how far below the thumb's top it was taken, so that it does not jump to the
      // mouse. Taken at 46 with its top at 40, the grab is 6; a move to 56 then asks for a top at
      // 50. Zero or more also marks the drag as going on.
      state.thumbGrab = point.y - parts.thumb.top;
      SetCapture(hwnd);
      break;
    case ScrollBarHit::kNone: break;
  }
  // Also for kNone: a press anywhere on the strip must not fall through to placing the caret.
  return true;
}

// The top line that puts the dragged thumb under the mouse.
int ThumbPosition(HWND hwnd, const EditState& state, POINT point) {
  const Layout layout = LayOut(hwnd, state);
  const ScrollRange range = layout.Range(TopLine(state, layout));
  const auto parts = ombrix::controls::VerticalScrollBarParts(ScrollBarArea(hwnd), range);
  return ombrix::controls::PositionForThumbTop(parts, range, point.y - state.thumbGrab);
}

void ThumbReleased(HWND hwnd, EditState& state, POINT point) {
  // ThumbPosition subtracts `thumbGrab`, so the last position has to be worked out before the grab
  // is reset below.
  SendScroll(hwnd, SB_THUMBPOSITION, ThumbPosition(hwnd, state, point));
  SendScroll(hwnd, SB_ENDSCROLL);
  state.thumbGrab = -1;
  // Handling the scroll messages may have moved the capture elsewhere; only the box's own is
  // released.
  if (GetCapture() == hwnd) ReleaseCapture();
}

void KeepCaretLineVisible(EditState& state, const Layout& layout) {
  const int line = static_cast<int>(LineOfCharacter(layout.lines, state.caret));
  state.firstLine = TopLine(state, layout);
  if (line < state.firstLine) state.firstLine = line;
  else if (line >= state.firstLine + layout.visible) state.firstLine = line - layout.visible + 1;
}

void KeepCaretVisible(HWND hwnd, EditState& state) {
  if (IsMultiLine(hwnd)) return KeepCaretLineVisible(state, LayOut(hwnd, state));
  const RECT area = TextArea(hwnd, state);
  const int x = WithFontDc(state, [&](HDC dc) { return WidthOf(dc, std::u16string_view(state.text).substr(0, state.caret)); });
  const int width = area.right - area.left;
  // Jumps a quarter of the width further than needed, so that typing on does not scroll at each
  // character. In a 100 pixel area with the caret at 230, the scroll becomes 230 - 100 + 25 = 155
  // and the caret shows at 75.
  if (x - state.scroll > width) state.scroll = x - width + width / 4;
  // The same to the left: with the scroll at 155 and the caret at 100, it becomes 75 and the caret
  // shows at 25. Near the start it stops at 0.
  if (x - state.scroll < 0) state.scroll = std::max(0, x - width / 4);
  // Without ES_AUTOHSCROLL a single line stays at its start, whatever was worked out above.
  if (!(Style(hwnd) & ES_AUTOHSCROLL)) state.scroll = 0;
}

// Clamps both offsets to the text, so callers may pass ones past the end. The order of the two is
// kept, as `anchor` is the end that stays put when the selection is extended.
void Select(HWND hwnd, EditState& state, std::size_t anchor, std::size_t caret) {
  state.anchor = std::min(anchor, state.text.size());
  state.caret = std::min(caret, state.text.size());
  KeepCaretVisible(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Keeps the window's own record of its text current, which operators read from other threads.
void MirrorText(HWND hwnd, const EditState& state) { DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.c_str())); }

// To be called after Replace answers true. The parent is told last, because its handler may send
// messages back and must then find the text, the window's own record and the scroll position
// already updated.
void Changed(HWND hwnd, EditState& state) {
  state.modified = true;
  MirrorText(hwnd, state);
  KeepCaretVisible(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, EN_UPDATE);
  Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with text (cut to the limit); answers whether anything changed.
bool Replace(HWND hwnd, EditState& state, std::u16string text) {
  const std::size_t from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
  // What is left of the limit once the selection is gone. With a limit of 10 and 8 characters, 3
  // of them selected, 5 stay and 5 fit. The inner min keeps the unsigned subtraction from wrapping
  // when the limit was lowered below the present length; the room is then 0.
  const std::size_t room = state.limit - std::min(state.limit, state.text.size() - (to - from));
  if (text.size() > room) {
    text.resize(room);
    Notify(hwnd, EN_MAXTEXT);
  }
  // Empty text with a selection goes on, as that is how Backspace, Delete and Cut remove it.
  if (text.empty() && from == to) return false;
  state.text.replace(from, to - from, text);
  // Leaves nothing selected and the caret behind the new text.
  state.anchor = state.caret = from + text.size();
  return true;
}

std::size_t CharFromPoint(HWND hwnd, const EditState& state, POINT point) {
  const RECT area = TextArea(hwnd, state);
  if (!IsMultiLine(hwnd))
    return WithFontDc(state, [&](HDC dc) { return CharInLine(dc, state, {0, state.text.size()}, point.x - area.left + state.scroll); });
  const Layout layout = LayOut(hwnd, state);
  // Division rounds towards zero, so a point just above the area would land on row 0; -1 makes it
  // the line before the top one. Dragging above the box thus scrolls up, since Select brings the
  // caret's line into view.
  const long long row = point.y < area.top ? -1 : (point.y - area.top) / layout.lineHeight;
  // Points below the last line count as on it, and those above the first as on the first.
  const auto index = static_cast<std::size_t>(std::clamp<long long>(state.firstLine + row, 0, static_cast<long long>(layout.lines.size()) - 1));
  return WithFontDc(state, [&](HDC dc) { return CharInLine(dc, state, layout.lines[index], point.x - area.left); });
}

// One line of text from `origin`, its selected part highlighted down to `bottom`, clipped to
// the text area; the caret too when it is on this line.
void PaintLine(HWND hwnd, const EditState& state, HDC dc, const EditLine& line, POINT origin, int bottom, const RECT& area,
               bool focused, bool caretHere) {
  // Cuts the selection to this line: for a line from 10 to 20, a selection of 5 to 14 becomes 10
  // to 14. One wholly outside collapses to a single offset, so `from == to` and nothing is
  // highlighted.
  const std::size_t from = std::clamp(std::min(state.anchor, state.caret), line.start, line.End());
  const std::size_t to = std::clamp(std::max(state.anchor, state.caret), line.start, line.End());
  const bool showSelection = from != to && (focused || (Style(hwnd) & ES_NOHIDESEL));
  // Kept because `run` changes the DC's colour; it is needed for the unselected pieces, for the
  // caret and for the next line.
  const COLORREF text = GetTextColor(dc);
  std::u16string_view all = std::u16string_view(state.text).substr(line.start, line.length);
  int x = origin.x;
  // Draws one piece at `x` and moves `x` past it, so the pieces must be run from left to right.
  auto run = [&](std::u16string_view piece, bool selected) {
    const int width = WidthOf(dc, piece);
    if (selected) {
      RECT box = {x, origin.y, x + width, bottom};
      // FillRect does not know the text area, unlike the clipped text output below; uncut, the
      // highlight of a scrolled line would cover the margins and the border.
      IntersectRect(&box, &box, &area);
      FillRect(dc, &box, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, text);
    }
    ExtTextOutW(dc, x, origin.y, ETO_CLIPPED, &area, piece.data(), static_cast<UINT>(piece.size()), nullptr);
    x += width;
  };
  if (showSelection) {
    run(all.substr(0, from - line.start), false);
    run(all.substr(from - line.start, to - from), true);
    run(all.substr(to - line.start), false);
  } else {
    run(all, false);
  }
  SetTextColor(dc, text);
  // `caretHere` also guards the subtraction below: on a line that starts after the caret it would
  // wrap round. The caret is painted as a one pixel bar in the text colour, so moving it takes a
  // repaint.
  if (caretHere && focused && IsWindowEnabled(hwnd)) {
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    const int caretX = origin.x + WidthOf(dc, all.substr(0, state.caret - line.start));
    RECT caret = {caretX, origin.y, caretX + 1, origin.y + metrics.tmHeight};
    IntersectRect(&caret, &caret, &area);
    HBRUSH brush = CreateSolidBrush(text);
    FillRect(dc, &caret, brush);
    DeleteObject(brush);
  }
}

// The lines from the top one down, then the scroll bar.
void PaintLines(HWND hwnd, EditState& state, HDC dc, const RECT& area, bool focused) {
  const Layout layout = LayOut(hwnd, state);
  // Stores the clamped value back, because CharFromPoint counts rows from `firstLine` and must
  // agree with what is painted.
  state.firstLine = TopLine(state, layout);
  const std::size_t caretLine = LineOfCharacter(layout.lines, state.caret);
  int y = area.top;
  // Goes on while a line's top is inside the area, so a last line that fits only in part is drawn
  // too, clipped.
  for (auto i = static_cast<std::size_t>(state.firstLine); i < layout.lines.size() && y < area.bottom; ++i, y += layout.lineHeight)
    PaintLine(hwnd, state, dc, layout.lines[i], POINT{area.left, y}, y + layout.lineHeight, area, focused, i == caretLine);
  if (HasScrollBar(hwnd)) ombrix::controls::DrawVerticalScrollBar(dc, ScrollBarArea(hwnd), layout.Range(state.firstLine));
}

void Paint(HWND hwnd, EditState& state) {
  PaintScope scope(hwnd, state.font);
  HDC dc = scope.dc();
  if (!dc) return;
  const DWORD style = Style(hwnd);
  const bool readOnly = (style & ES_READONLY) || !IsWindowEnabled(hwnd);
  // The parent may set the DC's text colour while it handles this message, so the grey of a
  // disabled box is set further down, after it.
  HBRUSH brush = ControlColorBrush(hwnd, dc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  RECT client = scope.client();
  // Covers the whole client area, as WM_ERASEBKGND paints nothing and leaves the background to
  // this.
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
    // The caret of a focused box is drawn in the DC's text colour and must not come out grey.
    SetTextColor(dc, text);
  }
  if (style & ES_MULTILINE) return PaintLines(hwnd, state, dc, area, focused);
  // A single line scrolls by starting left of the area; PaintLine clips what sticks out. It always
  // holds the caret.
  PaintLine(hwnd, state, dc, {0, state.text.size()}, POINT{area.left - state.scroll, area.top}, area.bottom, area, focused, true);
}

// The control characters of Ctrl+C, Ctrl+V and Ctrl+X, and the messages they stand for.
UINT ClipboardMessageOf(WCHAR unit) {
  switch (unit) {
    case 0x03: return WM_COPY;
    case 0x16: return WM_PASTE;
    case 0x18: return WM_CUT;
    default: return 0;
  }
}

std::u16string SelectedText(const EditState& state) {
  const std::size_t from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
  return state.text.substr(from, to - from);
}

void Copy(HWND hwnd, const EditState& state) {
  // A password box keeps its text to itself.
  if ((Style(hwnd) & ES_PASSWORD) || state.anchor == state.caret) return;
  // With nothing selected this is not reached, so the clipboard keeps what it had.
  ombrix::user::PutTextOnClipboard(hwnd, SelectedText(state));
}

// A single-line box takes the clipboard's first line only.
void Paste(HWND hwnd, EditState& state) {
  if (Style(hwnd) & ES_READONLY) return;
  std::u16string text = ombrix::user::TextOnClipboard(hwnd);
  // Without a line break find_first_of answers npos, and substr then takes the whole text.
  if (!IsMultiLine(hwnd)) text = text.substr(0, text.find_first_of(u"\r\n"));
  if (Replace(hwnd, state, text)) Changed(hwnd, state);
}

void Cut(HWND hwnd, EditState& state) {
  // A password box is refused here as well: Copy would put nothing on the clipboard, and the text
  // would be lost.
  if (Style(hwnd) & (ES_READONLY | ES_PASSWORD)) return;
  Copy(hwnd, state);
  if (Replace(hwnd, state, {})) Changed(hwnd, state);
}

// Answers whether the caller must run Changed. Clipboard characters answer false because the
// messages they send report their own changes; they come before the read-only test so that Ctrl+C
// works in a read-only box.
bool Typed(HWND hwnd, EditState& state, WCHAR unit) {
  const DWORD style = Style(hwnd);
  if (const UINT clipboard = ClipboardMessageOf(unit)) {
    SendMessageW(hwnd, clipboard, 0, 0);
    return false;
  }
  if (style & ES_READONLY) return false;
  if (unit == u'\b') {
    // With nothing selected, selects the character before the caret for Replace to remove: at 5
    // the anchor becomes 4. At 0 the selection stays empty and Replace answers false.
    if (state.anchor == state.caret && state.caret > 0) state.anchor = state.caret - 1;
    return Replace(hwnd, state, {});
  }
  // Enter is stored as a CR LF pair, and only where both styles ask for it; elsewhere it is
  // dropped.
  if (unit == u'\r' || unit == u'\n') return (style & ES_MULTILINE) && (style & ES_WANTRETURN) && Replace(hwnd, state, u"\r\n");
  if (unit < 0x20) return false;
  // Limits typing only; Paste and EM_REPLACESEL do not pass through here.
  if ((style & ES_NUMBER) && (unit < u'0' || unit > u'9')) return false;
  std::u16string inserted(1, unit);
  // Only ASCII letters change case: toupper and tolower are not defined for values beyond an
  // unsigned char, so other characters stay as typed.
  if (style & ES_UPPERCASE) inserted[0] = static_cast<char16_t>(unit < 128 ? std::toupper(unit) : unit);
  if (style & ES_LOWERCASE) inserted[0] = static_cast<char16_t>(unit < 128 ? std::tolower(unit) : unit);
  return Replace(hwnd, state, inserted);
}

// Home and End: the caret's line's ends in a multi-line box, with Ctrl the text's.
std::size_t LineEdge(HWND hwnd, const EditState& state, bool end) {
  if (!IsMultiLine(hwnd) || (GetKeyState(VK_CONTROL) & 0x8000)) return end ? state.text.size() : 0;
  const Layout layout = LayOut(hwnd, state);
  // A line here is one as shown, so in a wrapped paragraph it may be only a part of it.
  const EditLine& line = layout.lines[LineOfCharacter(layout.lines, state.caret)];
  return end ? line.End() : line.start;
}

// Up, Down, Page Up and Page Down: the character as near to the caret's column as the line
// that many lines away allows.
std::size_t CharLinesAway(HWND hwnd, const EditState& state, WPARAM key) {
  const Layout layout = LayOut(hwnd, state);
  // A page is as many lines as fit whole, at least one.
  const long long page = key == VK_PRIOR || key == VK_NEXT ? layout.visible : 1;
  const long long delta = key == VK_UP || key == VK_PRIOR ? -page : page;
  const std::size_t line = LineOfCharacter(layout.lines, state.caret);
  const auto target = static_cast<std::size_t>(
      std::clamp<long long>(static_cast<long long>(line) + delta, 0, static_cast<long long>(layout.lines.size()) - 1));
  return WithFontDc(state, [&](HDC dc) {
    // The caret's pixel distance from its own line's start, not its character count, is looked up
    // in the target line, as characters differ in width.
    const int x = WidthOf(dc, std::u16string_view(state.text).substr(layout.lines[line].start, state.caret - layout.lines[line].start));
    return CharInLine(dc, state, layout.lines[target], x);
  });
}

void KeyDown(HWND hwnd, EditState& state, WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
  // Shift keeps the anchor and so extends the selection; without it both ends go to the new place
  // and nothing stays selected.
  auto move = [&](std::size_t caret) { Select(hwnd, state, shift ? state.anchor : caret, caret); };
  const std::size_t from = std::min(state.anchor, state.caret), to = std::max(state.anchor, state.caret);
  switch (key) {
    // Without Shift an existing selection collapses to its near end instead of moving one on: with
    // 3 to 7 selected, Left goes to 3 and Right to 7. The test for 0 keeps the unsigned offset
    // from wrapping.
    case VK_LEFT: move(shift || from == to ? (state.caret ? state.caret - 1 : 0) : from); break;
    case VK_RIGHT: move(shift || from == to ? std::min(state.caret + 1, state.text.size()) : to); break;
    case VK_HOME: move(LineEdge(hwnd, state, false)); break;
    case VK_END: move(LineEdge(hwnd, state, true)); break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      if (IsMultiLine(hwnd)) move(CharLinesAway(hwnd, state, key));
      break;
    case VK_DELETE:
      if (Style(hwnd) & ES_READONLY) break;
      // With nothing selected, selects the character after the caret for Replace to remove. At the
      // end of the text there is none, and Replace answers false.
      if (from == to && to < state.text.size()) state.caret = to + 1, state.anchor = to;
      if (Replace(hwnd, state, {})) Changed(hwnd, state);
      break;
    default: break;
  }
}

POINT MousePoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void ButtonDown(HWND hwnd, EditState& state, bool extend, POINT point) {
  // Tested first, so using the scroll bar neither moves the caret nor takes the focus.
  if (ScrollBarPressed(hwnd, state, point)) return;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  const std::size_t at = CharFromPoint(hwnd, state, point);
  Select(hwnd, state, extend ? state.anchor : at, at);
  state.dragging = true;
  // Keeps moves and the release coming here when the mouse leaves the box.
  SetCapture(hwnd);
}

// The second press of a double click selects the word there; dragging on extends from it.
void DoubleClicked(HWND hwnd, EditState& state, POINT point) {
  if (ScrollBarPressed(hwnd, state, point)) return;
  const auto [from, to] = WordAround(state.text, CharFromPoint(hwnd, state, point));
  // The word's start becomes the anchor and its end the caret, so a drag that follows keeps the
  // start fixed.
  Select(hwnd, state, from, to);
  state.dragging = true;
  SetCapture(hwnd);
}

void MouseMoved(HWND hwnd, EditState& state, POINT point) {
  if (state.thumbGrab >= 0) SendScroll(hwnd, SB_THUMBTRACK, ThumbPosition(hwnd, state, point));
  else if (state.dragging) Select(hwnd, state, state.anchor, CharFromPoint(hwnd, state, point));
}

void ButtonUp(HWND hwnd, EditState& state, POINT point) {
  if (state.thumbGrab >= 0) return ThumbReleased(hwnd, state, point);
  // A release whose press did not start a drag here changes nothing.
  if (!state.dragging) return;
  state.dragging = false;
  if (GetCapture() == hwnd) ReleaseCapture();
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* state = new EditState;
    // Stored before any other message can need it; until then State answers null.
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // The name can be a small integer in place of a pointer, which must not be read as a string.
    if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) state->text = create->lpszName;
    MirrorText(hwnd, *state);
    return TRUE;
  }
  EditState* state = State(hwnd);
  // Covers messages that come before WM_NCCREATE or after WM_NCDESTROY.
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      // Cleared before the delete, so a later message finds null and not a dangling pointer.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete state;
      return 0;
    case WM_GETDLGCODE: {
      // Tells the dialog manager to leave characters and arrow keys to the box instead of moving
      // the focus with them.
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if ((Style(hwnd) & (ES_MULTILINE | ES_WANTRETURN)) == (ES_MULTILINE | ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT:
      state->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      if (state->text.size() > state->limit) state->text.resize(state->limit);
      state->anchor = state->caret = 0;
      state->scroll = 0;
      state->firstLine = 0;
      // Text set by the program does not count as the user's change, which is why Changed, setting
      // this flag, is not used here.
      state->modified = false;
      MirrorText(hwnd, *state);
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, EN_UPDATE);
      Notify(hwnd, EN_CHANGE);
      return TRUE;
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      // `wParam` counts the terminator: for a text of 6 and a buffer of 5, 4 characters and the
      // null are written and 4 is answered.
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
      // Selection, caret and cue all depend on the focus, so gaining or losing it repaints the
      // box.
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
    case WM_COPY: Copy(hwnd, *state); return 0;
    case WM_CUT: Cut(hwnd, *state); return 0;
    case WM_PASTE: Paste(hwnd, *state); return 0;
    case WM_LBUTTONDOWN: ButtonDown(hwnd, *state, wParam & MK_SHIFT, MousePoint(lParam)); return 0;
    case WM_LBUTTONDBLCLK: DoubleClicked(hwnd, *state, MousePoint(lParam)); return 0;
    case WM_MOUSEMOVE: MouseMoved(hwnd, *state, MousePoint(lParam)); return 0;
    case WM_LBUTTONUP: ButtonUp(hwnd, *state, MousePoint(lParam)); return 0;
    case WM_MOUSEWHEEL: return Wheel(hwnd, wParam);
    case WM_VSCROLL:
      if (IsMultiLine(hwnd)) ScrollFor(hwnd, *state, LOWORD(wParam), HIWORD(wParam));
      return 0;
    case EM_GETSEL: {
      const auto from = static_cast<DWORD>(std::min(state->anchor, state->caret));
      const auto to = static_cast<DWORD>(std::max(state->anchor, state->caret));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
      // The answer has only 16 bits for each end, so 70000 is reported as 65535; the pointers
      // receive the full values.
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<DWORD>(from, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(to, 0xFFFF))));
    }
    case EM_SETSEL: {
      // -1 as the start removes the selection; -1 (or past the end) as the end means the end.
      const auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
      const std::size_t size = state->text.size();
      // The caret stays where it is. Otherwise the start becomes the anchor and the end the caret,
      // so 0 and -1 select the whole text.
      if (start == -1) Select(hwnd, *state, state->caret, state->caret);
      else Select(hwnd, *state, static_cast<std::size_t>(start), end < 0 ? size : static_cast<std::size_t>(end));
      return 0;
    }
    case EM_REPLACESEL:
      // Works on a read-only box too: that style is checked only on the user's ways in, which are
      // typing, Delete, Cut and Paste.
      if (Replace(hwnd, *state, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"")) Changed(hwnd, *state);
      return 0;
    case EM_SCROLLCARET: KeepCaretVisible(hwnd, *state); InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case EM_GETMODIFY: return state->modified ? TRUE : FALSE;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LayOut(hwnd, *state).lines.size());
    case EM_LINESCROLL: return LineScroll(hwnd, *state, static_cast<LONG>(lParam));
    case EM_SCROLL: return ScrollRequest(hwnd, *state, wParam);
    case EM_GETFIRSTVISIBLELINE: return FirstVisible(hwnd, *state);
    // Zero asks for the largest limit. Text already longer is not cut; the limit applies to the
    // next Replace or WM_SETTEXT.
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
      // Half the average character width, rounded down: 7 gives 3.
      const int fontMargin = fromFont ? WithFontDc(*state, [](HDC dc) {
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        return static_cast<int>(metrics.tmAveCharWidth / 2);
      }) : 0;
      // A side whose flag is not set keeps its margin.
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
      // As with WM_GETTEXT the size includes the terminator, but a cue that had to be cut still
      // answers TRUE.
      const std::size_t copied = std::min<std::size_t>(state->cue.size(), static_cast<std::size_t>(lParam) - 1);
      std::copy_n(state->cue.data(), copied, reinterpret_cast<LPWSTR>(wParam));
      reinterpret_cast<LPWSTR>(wParam)[copied] = 0;
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The value itself is of no use: initialising it registers the class before the program's windows
// can ask for it.
const bool g_registered = [] {
  WNDCLASSEXW editClass;
  // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and a double click could not select a
  // word.
  editClass.style = CS_DBLCLKS | CS_PARENTDC;
  editClass.lpfnWndProc = EditProc;
  // Room for the EditState pointer, kept at offset 0.
  editClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  editClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  editClass.lpszClassName = WC_EDIT;
  ombrix::user::RegisterSystemClass(editClass);
  return true;
}();

}  // namespace
