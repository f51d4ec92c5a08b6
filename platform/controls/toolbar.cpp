/*
 * Keeps one row of buttons per window, computes their rectangles, paints them and turns mouse
 * input into commands and notifications. ToolbarProc receives each message and works on a
 * ToolbarState whose pointer sits in the window's extra bytes. Messages that alter buttons, font,
 * image lists or extended styles go through Changed, which runs Layout and then asks for a
 * repaint. Painting, hit testing and rectangle queries all read the rectangles Layout stored, so
 * they are right only after a layout. A press is remembered by index in MouseDown and becomes a
 * WM_COMMAND in MouseUp.
 */
#include "platform/controls/toolbar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/text_conversion.h"
#include "platform/controls/control_drawing.h"
#include "platform/controls/image_list.h"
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
using ombrix::controls::PaintScope;

constexpr int kPadding = 7;      // around an image and its text, in total across a button
constexpr int kTextGap = 3;      // between image and text in the list layout
constexpr int kArrowWidth = 13;  // the drop-down part of a BTNS_DROPDOWN button
constexpr int kWholeArrow = 8;   // the arrow beside the image of a BTNS_WHOLEDROPDOWN button
constexpr int kSeparator = 8;

// The toolbar's own copy of a button. The text is copied in, so the caller's buffer need not
// outlive the message, and strings added later do not alter existing buttons.
struct Button {
  int image = 0;
  int command = 0;
  BYTE state = 0;
  BYTE style = 0;
  DWORD_PTR data = 0;
  std::u16string text;
  int width = 0;  // fixed width (TBIF_SIZE), 0 to compute
  // Written by Layout, in client coordinates; the right and bottom edges lie outside the button.
  RECT rect;
};

// State of one toolbar window, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. The image
// lists and the font are only borrowed: they are never destroyed here, so the caller must keep
// them alive while they are set.
struct ToolbarState {
  std::vector<Button> buttons;
  std::vector<std::u16string> strings;
  HIMAGELIST normal = nullptr, hot = nullptr, disabled = nullptr;
  DWORD extended = 0;
  HFONT font = nullptr;
  HWND notify = nullptr;  // where notifications go (TB_SETPARENT), else the parent
  // Index of the button under the mouse or set by TB_SETHOTITEM, -1 for none. It may name a
  // disabled button; PaintButton shows the hot look only for enabled ones.
  int hotIndex = -1;
  // Index of the button held down by the mouse, -1 for none. This is separate from
  // TBSTATE_PRESSED, which the program sets; either one makes the button look pressed.
  int pressedIndex = -1;
  // True while a request for WM_MOUSELEAVE is outstanding.
  bool tracking = false;
};

ToolbarState* State(HWND hwnd) { return reinterpret_cast<ToolbarState*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
HWND Target(HWND hwnd, const ToolbarState& state) { return state.notify ? state.notify : GetParent(hwnd); }

// The first call measures, the second converts. With -1 as input length the count includes the
// closing NUL, so "Cut" gives 4 and the final resize cuts the string to 3. If measuring fails, the
// length is 0, the buffer holds a single NUL and the result is empty.
std::u16string FromAnsi(const char* text) {
  if (!text) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::u16string out(static_cast<std::size_t>(std::max(length, 1)), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), length);
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

// The normal list alone sets the image size for layout and painting, even when a hot or disabled
// image is drawn. Without a normal list, 16 x 15 is used.
SIZE ImageSize(const ToolbarState& state) {
  int width = 16, height = 15;
  if (state.normal) ImageList_GetIconSize(state.normal, &width, &height);
  return {width, height};
}

// Layout and PaintButton both ask this, so that room is reserved for exactly the texts that get
// drawn.
bool ShowsText(const ToolbarState& state, const Button& button) {
  if (button.text.empty()) return false;
  return !(state.extended & TBSTYLE_EX_MIXEDBUTTONS) || (button.style & BTNS_SHOWTEXT);
}

int TextWidth(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Places the buttons left to right in one row from x = 0, without looking at the window's width,
// so the row never wraps. A memory DC serves only to measure text in the toolbar's font. All
// visible buttons share one height, whether or not they have text themselves.
void Layout(HWND hwnd, ToolbarState& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ControlFont(state.font));
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  const SIZE image = ImageSize(state);
  const bool list = Style(hwnd) & TBSTYLE_LIST;
  // One visible text is enough to make the whole row taller.
  const bool anyText = std::any_of(state.buttons.begin(), state.buttons.end(), [&](const Button& b) { return ShowsText(state, b); });
  // With the default 16 x 15 image and a text height of 16, the row is max(15, 16) + 7 = 23 high
  // in the list layout, 15 + 16 + 7 = 38 with texts below the images, and 15 + 7 = 22 without any
  // text.
  const int height = list || !anyText ? std::max<int>(image.cy, anyText ? metrics.tmHeight : 0) + kPadding
                                      : image.cy + metrics.tmHeight + kPadding;
  int x = 0;
  for (Button& button : state.buttons) {
    int width = 0;
    if (button.state & TBSTATE_HIDDEN) {
      // An empty rectangle at the current place: a hidden button takes no room, and the next one
      // starts at the same x.
      button.rect = {x, 0, x, 0};
      continue;
    }
    if (button.style & BTNS_SEP) {
      // A fixed width wins, then a positive image index read as a width in pixels, then the
      // default.
      width = button.width ? button.width : button.image > 0 ? button.image : kSeparator;
    } else if (button.width) {
      width = button.width;
    } else {
      const int text = ShowsText(state, button) ? TextWidth(dc, button.text) : 0;
      // For a 16 wide image and a 40 wide text this gives 16 + 3 + 40 + 7 = 66 in the list layout
      // and max(16, 40) + 7 = 47 otherwise. The gap is added only when there is text.
      width = list ? image.cx + (text ? kTextGap + text : 0) + kPadding : std::max<int>(image.cx, text) + kPadding;
      if ((button.style & BTNS_DROPDOWN) && (state.extended & TBSTYLE_EX_DRAWDDARROWS)) width += kArrowWidth;
      if (button.style & BTNS_WHOLEDROPDOWN) width += kWholeArrow;
    }
    button.rect = {x, 0, x + width, height};
    x += width;
  }
  SelectObject(dc, old);
  DeleteDC(dc);
}

// The first match wins when several buttons share a command id. Separators and hidden buttons are
// searched too.
int IndexOfCommand(const ToolbarState& state, WPARAM command) {
  for (std::size_t i = 0; i < state.buttons.size(); ++i)
    if (state.buttons[i].command == static_cast<int>(command)) return static_cast<int>(i);
  return -1;
}

// Returns disabled buttons as well; MouseDown checks for those itself. PtInRect leaves out the
// right and bottom edges, so a point on the border of two neighbours belongs to the right one
// only.
int HitButton(const ToolbarState& state, POINT point) {
  for (std::size_t i = 0; i < state.buttons.size(); ++i) {
    const Button& b = state.buttons[i];
    if (!(b.style & BTNS_SEP) && !(b.state & TBSTATE_HIDDEN) && PtInRect(&b.rect, point)) return static_cast<int>(i);
  }
  return -1;
}

Button FromTbButton(const ToolbarState& state, const TBBUTTON& in, bool ansi) {
  Button button;
  button.image = in.iBitmap;
  button.command = in.idCommand;
  button.state = in.fsState;
  button.style = in.fsStyle;
  button.data = in.dwData;
  // The string field has two meanings. A value within the stored strings is an index; otherwise a
  // value with bits above the low 16 is a pointer to the text. What remains, such as -1 or a small
  // number past the end of the strings, gives a button without text.
  if (in.iString >= 0 && static_cast<std::size_t>(in.iString) < state.strings.size()) {
    button.text = state.strings[static_cast<std::size_t>(in.iString)];
  } else if (in.iString != 0 && in.iString != -1 && (static_cast<ULONG_PTR>(in.iString) >> 16) != 0) {
    button.text = ansi ? FromAnsi(reinterpret_cast<const char*>(in.iString)) : std::u16string(reinterpret_cast<LPCWSTR>(in.iString));
  }
  return button;
}

TBBUTTON ToTbButton(const Button& button) {
  TBBUTTON out;
  out.iBitmap = button.image;
  out.idCommand = button.command;
  out.fsState = button.state;
  out.fsStyle = button.style;
  out.dwData = button.data;
  // Marks the button as having no string: the text is not handed out through this structure, but
  // TB_GETBUTTONINFOW can copy it.
  out.iString = -1;
  return out;
}

// Layout has to come before the next paint, which draws from the stored rectangles. The whole
// client area is invalidated because one button's new width moves all those after it.
void Changed(HWND hwnd, ToolbarState& state) {
  Layout(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void DrawArrow(HDC dc, int cx, int cy, bool enabled) {
  HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  // Three rows of 5, 3 and 1 pixels around the centre make a triangle that points down. Row 0
  // spans cx - 2 to cx + 3, and each further row loses a pixel on both sides.
  for (int row = 0; row < 3; ++row) {
    RECT line = {cx - 2 + row, cy - 1 + row, cx + 3 - row, cy + row};
    FillRect(dc, &line, brush);
  }
}

// Draws back to front: the checked fill, the edges, the drop-down arrow, the image and then the
// text. The sizes and conditions for arrow and text must match those in Layout, or the parts will
// not fit the button's rectangle.
void PaintButton(HWND hwnd, ToolbarState& state, HDC dc, std::size_t index) {
  const Button& button = state.buttons[index];
  if (button.state & TBSTATE_HIDDEN) return;
  RECT r = button.rect;
  if (button.style & BTNS_SEP) {
    if (Style(hwnd) & TBSTYLE_FLAT) {
      RECT line = {(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
    }
    return;
  }
  const bool enabled = button.state & TBSTATE_ENABLED;
  const bool checked = button.state & TBSTATE_CHECKED;
  const bool pressed = (button.state & TBSTATE_PRESSED) || static_cast<int>(index) == state.pressedIndex;
  const bool hot = enabled && static_cast<int>(index) == state.hotIndex;
  const bool flat = Style(hwnd) & TBSTYLE_FLAT;
  const bool split = (button.style & BTNS_DROPDOWN) && (state.extended & TBSTYLE_EX_DRAWDDARROWS);
  // The part without the separate arrow; the image and text are placed within this one.
  RECT face = r;
  if (split) face.right -= kArrowWidth;
  // A checked button at rest gets a light fill inside its edge, which tells it from one that is
  // being held down.
  if (checked && !pressed) {
    RECT inner = face;
    InflateRect(&inner, -1, -1);
    HBRUSH light = CreateSolidBrush(RGB(233, 231, 227));
    FillRect(dc, &inner, light);
    DeleteObject(light);
  }
  // Pressed or checked always looks sunken. Otherwise a flat toolbar shows an edge only on the hot
  // button, while a toolbar that is not flat gives every button a raised one.
  if (pressed || checked) DrawEdge(dc, &face, BDR_SUNKENOUTER, BF_RECT);
  else if (hot || !flat) DrawEdge(dc, &face, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
  if (split) {
    RECT arrow = {face.right, r.top, r.right, r.bottom};
    if (hot || pressed || !flat) DrawEdge(dc, &arrow, BDR_RAISEDINNER, BF_RECT);
    DrawArrow(dc, (arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2, enabled);
  }
  const SIZE image = ImageSize(state);
  const bool list = Style(hwnd) & TBSTYLE_LIST;
  // Image and text move one pixel right and down with a sunken edge, so that the button seems to
  // go in.
  const int shift = pressed || checked ? 1 : 0;
  const int imageX = face.left + kPadding / 2 + shift;
  const int imageY = list ? (r.top + r.bottom - image.cy) / 2 + shift : r.top + kPadding / 2 + shift;
  // A disabled button takes the disabled list and a hot one the hot list; where that list is not
  // set, the normal list stands in.
  HIMAGELIST images = !enabled && state.disabled ? state.disabled : hot && state.hot ? state.hot : state.normal;
  if (images && button.image >= 0) {
    // A disabled button without a disabled list has its look derived from the normal image.
    if (enabled || state.disabled) ImageList_Draw(images, button.image, dc, imageX, imageY, ILD_TRANSPARENT);
    else ombrix::controls::DrawImageDisabled(state.normal, button.image, dc, imageX, imageY);
  }
  if (button.style & BTNS_WHOLEDROPDOWN)
    DrawArrow(dc, face.right - kPadding / 2 - kWholeArrow / 2, (r.top + r.bottom) / 2, enabled);
  if (ShowsText(state, button)) {
    RECT text = list ? RECT{imageX + image.cx + kTextGap, r.top + shift, face.right, r.bottom + shift}
                     : RECT{face.left + shift, imageY + image.cy, face.right + shift, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    UINT format = DT_SINGLELINE | DT_VCENTER | (list ? DT_LEFT : DT_CENTER) | ((button.style & BTNS_NOPREFIX) ? DT_NOPREFIX : 0);
    DrawTextW(dc, button.text.c_str(), static_cast<int>(button.text.size()), &text, format);
  }
}

// A transparent toolbar shows its parent's background: the parent erases the toolbar's part
// of itself into the toolbar's DC, so that a button's earlier look does not stay behind.
void EraseWithParent(HWND hwnd, HDC dc) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  POINT origin{0, 0};
  // Finds the toolbar's corner in the parent's coordinates. For a toolbar at (10, 30) the viewport
  // moves by (-10, -30), so what the parent draws at (10, 30) lands on the toolbar's own (0, 0).
  MapWindowPoints(hwnd, parent, &origin, 1);
  POINT previous{};
  OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // The buttons are painted next in the toolbar's own coordinates, so the shift must be undone.
  SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

void Paint(HWND hwnd, ToolbarState& state) {
  PaintScope scope(hwnd, state.font);
  HDC dc = scope.dc();
  if (!dc) return;
  if (Style(hwnd) & TBSTYLE_TRANSPARENT) {
    EraseWithParent(hwnd, dc);
  } else {
    RECT client = scope.client();
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  }
  for (std::size_t i = 0; i < state.buttons.size(); ++i) PaintButton(hwnd, state, dc, i);
}

// Sends the notification synchronously, so the structure can live on the stack for as long as the
// receiver reads it. The button's rectangle is passed in the toolbar's client coordinates, which
// the receiver has to map before placing a menu on the screen. The receiver's answer is not used.
void DropDown(HWND hwnd, ToolbarState& state, int index) {
  NMTOOLBARW info;
  info.iItem = state.buttons[static_cast<std::size_t>(index)].command;
  info.tbButton = ToTbButton(state.buttons[static_cast<std::size_t>(index)]);
  info.rcButton = state.buttons[static_cast<std::size_t>(index)].rect;
  info.hdr.hwndFrom = hwnd;
  info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  info.hdr.code = TBN_DROPDOWN;
  SendMessageW(Target(hwnd, state), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

void MouseDown(HWND hwnd, ToolbarState& state, POINT point) {
  const int index = HitButton(state, point);
  if (index < 0) return;
  Button& button = state.buttons[static_cast<std::size_t>(index)];
  if (!(button.state & TBSTATE_ENABLED)) return;
  // The arrow is a separate target only when it is drawn separately. For a button from 0 to 60 it
  // starts at x = 47.
  const bool arrowPart = (button.style & BTNS_DROPDOWN) && (state.extended & TBSTYLE_EX_DRAWDDARROWS) &&
                         point.x >= button.rect.right - kArrowWidth;
  if ((button.style & BTNS_WHOLEDROPDOWN) || arrowPart) {
    // The button stays pressed while the receiver handles the notification, for instance while it
    // shows a menu. No capture is taken, and the index is back at -1 afterwards, so a later
    // button-up sends no command.
    state.pressedIndex = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    DropDown(hwnd, state, index);
    state.pressedIndex = -1;
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  state.pressedIndex = index;
  // With the capture the button-up arrives here even when the mouse has left the window, so the
  // press is always matched by its release.
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void MouseUp(HWND hwnd, ToolbarState& state, POINT point) {
  const int index = state.pressedIndex;
  if (index < 0) return;
  // Cleared before the capture is released and the command is sent, so messages handled during
  // those calls find no press in progress.
  state.pressedIndex = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  // A click counts only when the mouse is released over the button it was pressed on; dragging off
  // cancels it.
  if (HitButton(state, point) != index) return;
  Button& button = state.buttons[static_cast<std::size_t>(index)];
  if (button.style & BTNS_CHECK) {
    if (button.style & BTNS_GROUP) {
      // All check-group buttons of the toolbar are treated as one group. The clicked one is
      // cleared along with the rest, so it must be set after the loop; clicking it again leaves it
      // checked.
      for (auto& other : state.buttons)
        if ((other.style & BTNS_CHECKGROUP) == BTNS_CHECKGROUP) other.state &= ~TBSTATE_CHECKED;
      button.state |= TBSTATE_CHECKED;
    } else {
      button.state ^= TBSTATE_CHECKED;
    }
  }
  // Sent after the check state has changed, so a receiver that asks for it gets the new value. The
  // command id travels in the low 16 bits.
  SendMessageW(Target(hwnd, state), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.command), 0), reinterpret_cast<LPARAM>(hwnd));
}

void MouseMove(HWND hwnd, ToolbarState& state, POINT point) {
  const int index = HitButton(state, point);
  if (index != state.hotIndex) {
    state.hotIndex = index;
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // A leave request is used up by one WM_MOUSELEAVE, which clears the flag, so the next move asks
  // again. If the request fails, the flag stays false and the next move retries.
  if (!state.tracking) {
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd;
    state.tracking = TrackMouseEvent(&track) != FALSE;
  }
}

LRESULT AddButtons(HWND hwnd, ToolbarState& state, WPARAM count, LPARAM buttons, bool ansi, int position) {
  if (!buttons) return FALSE;
  const auto* list = reinterpret_cast<const TBBUTTON*>(buttons);
  // A negative position or one past the end appends.
  auto at = position < 0 || static_cast<std::size_t>(position) > state.buttons.size() ? state.buttons.end()
                                                                                      : state.buttons.begin() + position;
  // Inserting may reallocate the vector, so the iterator is taken afresh from each result. Adding
  // 1 puts the next button behind the one just inserted and keeps the caller's order.
  for (WPARAM i = 0; i < count; ++i) at = state.buttons.insert(at, FromTbButton(state, list[i], ansi)) + 1;
  Changed(hwnd, state);
  return TRUE;
}

LRESULT AddStrings(ToolbarState& state, LPARAM strings, bool ansi) {
  if (!strings || (static_cast<ULONG_PTR>(strings) >> 16) == 0) return -1;  // no strings from resources here
  // The index of the first new string is the answer; the others follow it in order, and buttons
  // refer to them by these indexes.
  const LRESULT first = static_cast<LRESULT>(state.strings.size());
  // A run of NUL-terminated texts ending with an empty one.
  if (ansi) {
    for (const char* p = reinterpret_cast<const char*>(strings); *p; p += std::char_traits<char>::length(p) + 1)
      state.strings.push_back(FromAnsi(p));
  } else {
    for (LPCWSTR p = reinterpret_cast<LPCWSTR>(strings); *p; p += std::char_traits<char16_t>::length(p) + 1)
      state.strings.emplace_back(p);
  }
  return first;
}

// Reads or writes only the fields named in the mask. The item is a command id unless TBIF_BYINDEX
// makes it a position. A successful read returns the button's index, a successful write TRUE.
LRESULT ButtonInfo(ToolbarState& state, WPARAM item, TBBUTTONINFOW* info, bool set, HWND hwnd) {
  if (!info) return -1;
  const int index = (info->dwMask & TBIF_BYINDEX) ? static_cast<int>(item) : IndexOfCommand(state, item);
  if (index < 0 || static_cast<std::size_t>(index) >= state.buttons.size()) return -1;
  Button& b = state.buttons[static_cast<std::size_t>(index)];
  if (set) {
    if (info->dwMask & TBIF_IMAGE) b.image = info->iImage;
    if (info->dwMask & TBIF_COMMAND) b.command = info->idCommand;
    if (info->dwMask & TBIF_STATE) b.state = info->fsState;
    if (info->dwMask & TBIF_STYLE) b.style = info->fsStyle;
    if (info->dwMask & TBIF_LPARAM) b.data = info->lParam;
    // A width of 0 returns the button to its computed width.
    if (info->dwMask & TBIF_SIZE) b.width = info->cx;
    if ((info->dwMask & TBIF_TEXT) && info->pszText) b.text = info->pszText;
    Changed(hwnd, state);
    return TRUE;
  }
  if (info->dwMask & TBIF_IMAGE) info->iImage = b.image;
  if (info->dwMask & TBIF_COMMAND) info->idCommand = b.command;
  if (info->dwMask & TBIF_STATE) info->fsState = b.state;
  if (info->dwMask & TBIF_STYLE) info->fsStyle = b.style;
  if (info->dwMask & TBIF_LPARAM) info->lParam = b.data;
  // Reports the width from the last layout, not the fixed width, which may be 0.
  if (info->dwMask & TBIF_SIZE) info->cx = static_cast<WORD>(b.rect.right - b.rect.left);
  if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
    // One place is kept for the NUL: with room for 4 characters, "Paste" is cut to "Pas".
    const std::size_t copied = std::min<std::size_t>(b.text.size(), static_cast<std::size_t>(info->cchText) - 1);
    std::copy_n(b.text.data(), copied, info->pszText);
    info->pszText[copied] = 0;
  }
  return index;
}

// Sets or clears one state bit and leaves the others. A full layout follows since the bit may be
// TBSTATE_HIDDEN, which moves the buttons behind it.
LRESULT ChangeState(HWND hwnd, ToolbarState& state, WPARAM command, BYTE flag, bool on) {
  const int index = IndexOfCommand(state, command);
  if (index < 0) return FALSE;
  BYTE& current = state.buttons[static_cast<std::size_t>(index)].state;
  current = on ? (current | flag) : (current & ~flag);
  Changed(hwnd, state);
  return TRUE;
}

// The slot is one of the three lists in the state. The previous handle goes back to the caller,
// who remains its owner.
LRESULT SetList(HWND hwnd, ToolbarState& state, HIMAGELIST& slot, LPARAM list) {
  const auto previous = reinterpret_cast<LRESULT>(slot);
  slot = reinterpret_cast<HIMAGELIST>(list);
  Changed(hwnd, state);
  return previous;
}

LRESULT ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ToolbarState));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  ToolbarState* state = State(hwnd);
  // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when there is no state to work
  // on.
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_NCDESTROY:
      // The slot is emptied before the delete so that a later message finds no state instead of a
      // dangling pointer.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete state;
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      Changed(hwnd, *state);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT: Paint(hwnd, *state); return 0;
    // Claims the erase as done, because Paint fills the background itself.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a quick pair comes as a double click.
    // Treating it as a press keeps fast clicking from losing every other click.
    case WM_LBUTTONDBLCLK: MouseDown(hwnd, *state, point); return 0;
    case WM_LBUTTONUP: MouseUp(hwnd, *state, point); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, *state, point); return 0;
    case WM_MOUSELEAVE:
      state->tracking = false;
      state->hotIndex = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_SETIMAGELIST: return SetList(hwnd, *state, state->normal, lParam);
    case TB_SETHOTIMAGELIST: return SetList(hwnd, *state, state->hot, lParam);
    case TB_SETDISABLEDIMAGELIST: return SetList(hwnd, *state, state->disabled, lParam);
    case TB_GETIMAGELIST: return reinterpret_cast<LRESULT>(state->normal);
    case TB_GETHOTIMAGELIST: return reinterpret_cast<LRESULT>(state->hot);
    case TB_GETDISABLEDIMAGELIST: return reinterpret_cast<LRESULT>(state->disabled);
    case TB_ADDBUTTONSW: return AddButtons(hwnd, *state, wParam, lParam, false, -1);
    case TB_ADDBUTTONSA: return AddButtons(hwnd, *state, wParam, lParam, true, -1);
    case TB_INSERTBUTTONW: return AddButtons(hwnd, *state, 1, lParam, false, static_cast<int>(wParam));
    case TB_ADDSTRINGW: return AddStrings(*state, lParam, false);
    case TB_ADDSTRINGA: return AddStrings(*state, lParam, true);
    case TB_DELETEBUTTON:
      if (wParam >= state->buttons.size()) return FALSE;
      state->buttons.erase(state->buttons.begin() + static_cast<long>(wParam));
      Changed(hwnd, *state);
      return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(state->buttons.size());
    case TB_COMMANDTOINDEX: return IndexOfCommand(*state, wParam);
    case TB_GETBUTTON:
      if (wParam >= state->buttons.size() || !lParam) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lParam) = ToTbButton(state->buttons[wParam]);
      return TRUE;
    case TB_ENABLEBUTTON: return ChangeState(hwnd, *state, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON: return ChangeState(hwnd, *state, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON: return ChangeState(hwnd, *state, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON: return ChangeState(hwnd, *state, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED: {
      const int index = IndexOfCommand(*state, wParam);
      if (index < 0) return -1;
      const BYTE flag = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED : TBSTATE_CHECKED;
      return (state->buttons[static_cast<std::size_t>(index)].state & flag) ? TRUE : FALSE;
    }
    case TB_GETSTATE: {
      const int index = IndexOfCommand(*state, wParam);
      return index < 0 ? -1 : state->buttons[static_cast<std::size_t>(index)].state;
    }
    case TB_SETSTATE: {
      const int index = IndexOfCommand(*state, wParam);
      if (index < 0) return FALSE;
      // Replaces the whole state byte, so a value without TBSTATE_ENABLED disables the button.
      state->buttons[static_cast<std::size_t>(index)].state = static_cast<BYTE>(LOWORD(lParam));
      Changed(hwnd, *state);
      return TRUE;
    }
    case TB_GETITEMRECT:
    case TB_GETRECT: {
      const int index = message == TB_GETRECT ? IndexOfCommand(*state, wParam) : static_cast<int>(wParam);
      if (index < 0 || static_cast<std::size_t>(index) >= state->buttons.size() || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = state->buttons[static_cast<std::size_t>(index)].rect;
      return TRUE;
    }
    case TB_GETBUTTONSIZE: {
      const SIZE image = ImageSize(*state);
      const LONG height = state->buttons.empty() ? image.cy + kPadding : state->buttons.front().rect.bottom;
      return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(image.cx + kPadding), static_cast<WORD>(height)));
    }
    case TB_SETBUTTONSIZE:
    case TB_SETBITMAPSIZE: return TRUE;
    case TB_AUTOSIZE: Changed(hwnd, *state); return 0;
    case TB_SETPARENT: {
      // Asks Target rather than the field, so the answer is the parent when no receiver had been
      // set.
      const auto previous = reinterpret_cast<LRESULT>(Target(hwnd, *state));
      state->notify = reinterpret_cast<HWND>(wParam);
      return previous;
    }
    case TB_GETBUTTONINFOW: return ButtonInfo(*state, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), false, hwnd);
    case TB_SETBUTTONINFOW: return ButtonInfo(*state, wParam, reinterpret_cast<TBBUTTONINFOW*>(lParam), true, hwnd);
    case TB_SETEXTENDEDSTYLE: {
      const LRESULT previous = state->extended;
      state->extended = static_cast<DWORD>(lParam);
      Changed(hwnd, *state);
      return previous;
    }
    case TB_GETEXTENDEDSTYLE: return state->extended;
    case TB_GETHOTITEM: return state->hotIndex;
    case TB_SETHOTITEM: {
      const LRESULT previous = state->hotIndex;
      // Going through LONG_PTR keeps -1, which clears the hot button. The index is only ever
      // compared, so one that matches no button merely highlights nothing.
      state->hotIndex = static_cast<int>(static_cast<LONG_PTR>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The initialiser registers the window class during static initialisation; the variable exists
// only to run it.
const bool g_registered = [] {
  WNDCLASSEXW toolbarClass;
  toolbarClass.style = CS_DBLCLKS;
  toolbarClass.lpfnWndProc = ToolbarProc;
  // Room for the state pointer that State reads at offset 0.
  toolbarClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  toolbarClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  toolbarClass.lpszClassName = TOOLBARCLASSNAMEW;
  ombrix::user::RegisterSystemClass(toolbarClass);
  return true;
}();

}  // namespace
