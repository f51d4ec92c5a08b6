/*
 * Runs the button kinds through one window procedure that keeps its state in extra window bytes,
 * with no heap object. Mouse, keyboard and BM_CLICK input goes through Press and Release, which
 * change state bits; a completed click goes on to NotifyClicked, which updates the automatic kinds
 * and then tells the parent. Changes to the bits pass through SetState, which invalidates the
 * window, and Paint later picks a painter from the type bits of the window style. The class is
 * registered during static initialization.
 */
#include "platform/controls/button_control.h"

#include <string>

#include "platform/controls/control_drawing.h"
#include "platform/controls/owner_draw.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/image_loading.h"
#include "platform/gdi/objects.h"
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
using ombrix::controls::PaintScope;

// Extra window bytes: the state flags (check state, BST_PUSHED, tracking), font, image.
constexpr int kStateOffset = 0;
// Each slot is one LONG_PTR wide. With 8 bytes the offsets are 0, 8 and 16, and cbWndExtra at
// registration must cover all three.
constexpr int kFontOffset = static_cast<int>(sizeof(LONG_PTR));
constexpr int kImageOffset = 2 * static_cast<int>(sizeof(LONG_PTR));
// Marks a press in progress that may still become a click. It lies outside the BST_ bits, so it
// can share their slot. BST_PUSHED is only the pressed look, which comes and goes as the mouse
// moves.
constexpr LONG_PTR kTracking = 0x100;
constexpr LONG_PTR kCheckMask = BST_CHECKED | BST_INDETERMINATE;
constexpr int kBoxSize = 13;

DWORD Style(HWND button) { return static_cast<DWORD>(GetWindowLongPtrW(button, GWL_STYLE)); }
DWORD Type(HWND button) { return Style(button) & BS_TYPEMASK; }
LONG_PTR State(HWND button) { return GetWindowLongPtrW(button, kStateOffset); }
// The range 2 to 6 takes in BS_RADIOBUTTON (4) but not BS_AUTORADIOBUTTON (9), so code that treats
// radio buttons differently has to test IsRadio first, as DialogCode does.
bool IsCheckType(DWORD type) { return type >= BS_CHECKBOX && type <= BS_AUTO3STATE && type != BS_GROUPBOX; }
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheckable(DWORD type) { return IsCheckType(type) || IsRadio(type); }

void SetState(HWND button, LONG_PTR state) {
  // An unchanged state causes no repaint, so mouse moves inside a held button and repeated key
  // downs cost nothing.
  if (State(button) == state) return;
  SetWindowLongPtrW(button, kStateOffset, state);
  InvalidateRect(button, nullptr, FALSE);
}

// Replaces only the check bits; a press in progress keeps its pushed and tracking bits.
void SetCheck(HWND button, LONG_PTR check) { SetState(button, (State(button) & ~kCheckMask) | (check & kCheckMask)); }

// The coordinates are signed, because a captured mouse may be left of or above the window. The
// right and bottom edges count as outside, so an empty client area contains no point.
bool Inside(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  LONG x = GET_X_LPARAM(lParam);
  LONG y = GET_Y_LPARAM(lParam);
  return x >= client.left && x < client.right && y >= client.top && y < client.bottom;
}

// The automatic kinds change their state before the parent hears of the click.
void ApplyAutomaticState(HWND button) {
  // The kinds that are not automatic match no branch and keep their check state; their parent sets
  // it with BM_SETCHECK.
  const DWORD type = Type(button);
  // The three-state cycle goes from 0 (unchecked) to 1 (checked) to 2 (indeterminate) and back to
  // 0.
  const LONG_PTR check = State(button) & kCheckMask;
  if (type == BS_AUTOCHECKBOX) SetCheck(button, check ? BST_UNCHECKED : BST_CHECKED);
  else if (type == BS_AUTO3STATE) SetCheck(button, check == BST_CHECKED ? BST_INDETERMINATE : check ? BST_UNCHECKED : BST_CHECKED);
  else if (type == BS_AUTORADIOBUTTON) {
    // BM_SETCHECK changes a sibling without a click, so the parent gets WM_COMMAND for the clicked
    // button alone.
    for (HWND sibling = GetWindow(button, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT))
      if (sibling != button && (GetWindowLongPtrW(sibling, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    SetCheck(button, BST_CHECKED);
  }
}

void NotifyClicked(HWND button) {
  ApplyAutomaticState(button);
  auto id = static_cast<WORD>(GetDlgCtrlID(button));
  // The parent may destroy the button while it handles this, so callers do nothing with the window
  // afterwards.
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void Press(HWND button) { SetState(button, State(button) | BST_PUSHED | kTracking); }

// Answers whether the button was pressed, and releases it.
bool Release(HWND button) {
  // The state is read before it is cleared, so a second call for the same press answers false.
  LONG_PTR state = State(button);
  SetState(button, state & ~(BST_PUSHED | kTracking));
  // The answer rests on kTracking: a pushed look set with BM_SETSTATE is not a press and leads to
  // no click.
  return (state & kTracking) != 0;
}

std::u16string Text(HWND hwnd) {
  // One extra unit leaves room for the terminator; the resize then cuts the string to the length
  // really copied.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

void DrawLabel(HWND button, HDC dc, RECT area, UINT format) {
  std::u16string text = Text(button);
  SetBkMode(dc, TRANSPARENT);
  // A disabled label is drawn twice for an embossed look: a highlight copy one pixel down and
  // right, then the grey text over it. An enabled one uses the colour the caller left in the DC.
  if (!IsWindowEnabled(button)) {
    RECT shifted = area;
    OffsetRect(&shifted, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

void DrawImageCentred(HDC dc, HBITMAP image, const RECT& area) {
  BITMAP info;
  if (!image || !GetObjectW(image, sizeof(info), &info)) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, image);
  // Centres the bitmap at its own size, without scaling: one 16 pixels wide in an area 100 wide
  // starts 42 from the left. A larger one sticks out on both sides.
  BitBlt(dc, area.left + (area.right - area.left - info.bmWidth) / 2, area.top + (area.bottom - area.top - info.bmHeight) / 2,
         info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The image must leave the memory DC before that is deleted. The image itself is not deleted,
  // since the button does not own it.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void PaintPush(HWND button, HDC dc, RECT r) {
  ControlColorBrush(button, dc, WM_CTLCOLORBTN);
  const DWORD style = Style(button);
  const bool pushed = State(button) & BST_PUSHED;
  const bool isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  // The default button's extra frame takes one pixel from r, so the face, edge, content and focus
  // rectangle computed below all move inside it.
  if (isDefault) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  RECT edge = r;
  if (style & BS_FLAT) FrameRect(dc, &edge, GetSysColorBrush(pushed ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME));
  else if (pushed) FrameRect(dc, &edge, GetSysColorBrush(COLOR_BTNSHADOW));
  else DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  RECT content = r;
  InflateRect(&content, -2, -2);
  // Moving the content one pixel down and right makes the button look pressed.
  if (pushed) OffsetRect(&content, 1, 1);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  if (style & BS_BITMAP) DrawImageCentred(dc, reinterpret_cast<HBITMAP>(GetWindowLongPtrW(button, kImageOffset)), content);
  else DrawLabel(button, dc, content, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == button) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(dc, &focus);
  }
}

void PaintCheck(HWND button, HDC dc, const RECT& client) {
  HBRUSH background = ControlColorBrush(button, dc, WM_CTLCOLORSTATIC);
  // The whole client area is filled here because WM_ERASEBKGND paints nothing.
  FillRect(dc, &client, background);
  const DWORD type = Type(button);
  const LONG_PTR check = State(button) & kCheckMask;
  // In a client area 21 pixels high the box runs from 4 to 17.
  const int top = (client.bottom - kBoxSize) / 2;
  RECT box = {0, top, kBoxSize, top + kBoxSize};
  // Read after the parent has answered WM_CTLCOLORSTATIC, so the label gets the colour chosen
  // there.
  const COLORREF text = GetTextColor(dc);
  const bool grey = (State(button) & BST_PUSHED) || !IsWindowEnabled(button) || check == BST_INDETERMINATE;
  if (IsRadio(type)) {
    // Without a pen the circles have no outline. They are stacked discs 13, 9 and 5 pixels across:
    // the rim, the inside and, when checked, the dot.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNSHADOW));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    Ellipse(dc, box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
    if (check) {
      SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
      Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
    }
    // The DC gets its own pen and brush back before the paint scope ends.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
  } else {
    RECT edge = box;
    // BF_ADJUST shrinks edge to the area within the border, so the fill below leaves the border
    // intact.
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &edge, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    if (check) {
      // The tick: down three columns, then up four, each three pixels tall.
      HBRUSH mark = GetSysColorBrush(check == BST_INDETERMINATE ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
      const int x = box.left + 3, y = box.top + 5;
      for (int i = 0; i < 7; ++i) {
        // The drops for i from 0 to 6 are 0, 1, 2, 3, 2, 1, 0. The lowest column, i = 3, covers y
        // + 2 up to y + 5.
        const int drop = i < 3 ? i : 4 - i + 2;
        RECT column = {x + i, y + drop - 1, x + i + 1, y + drop + 2};
        FillRect(dc, &column, mark);
      }
    }
  }
  SetTextColor(dc, text);
  RECT label = {kBoxSize + 4, 0, client.right, client.bottom};
  DrawLabel(button, dc, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (GetFocus() == button) {
    std::u16string caption = Text(button);
    RECT measured = label;
    // DT_CALCRECT only measures: it draws nothing and sets the right and bottom of the rectangle.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
    const int height = measured.bottom - measured.top;
    // The measured rectangle starts at the top, but the label is centred, so the vertical position
    // is worked out again. A text 15 high in a client area 21 high gives a focus rectangle from 2
    // to 19.
    RECT focus = {label.left - 1, (client.bottom - height) / 2 - 1, measured.right + 1, (client.bottom + height) / 2 + 1};
    DrawFocusRect(dc, &focus);
  }
}

void PaintGroup(HWND button, HDC dc, const RECT& client) {
  HBRUSH background = ControlColorBrush(button, dc, WM_CTLCOLORSTATIC);
  TEXTMETRICW metrics;
  GetTextMetricsW(dc, &metrics);
  // The frame starts at half the text height, so its top line runs through the middle of the
  // caption: at 8 for a height of 16.
  RECT frame = {0, metrics.tmHeight / 2, client.right, client.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::u16string caption = Text(button);
  if (caption.empty()) return;
  RECT label = {8, 0, client.right - 8, metrics.tmHeight};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &label, DT_CALCRECT | DT_SINGLELINE);
  RECT behind = {label.left - 2, 0, label.right + 2, metrics.tmHeight};
  // Wipes the frame line behind the caption, with two pixels to spare on each side. It must come
  // after the frame and before the text.
  FillRect(dc, &behind, background);
  DrawLabel(button, dc, label, DT_LEFT | DT_SINGLELINE);
}

void PaintOwnerDrawn(HWND button, HDC dc, const RECT& client) {
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(GetDlgCtrlID(button));
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = ((State(button) & BST_PUSHED) ? ODS_SELECTED : 0) | (GetFocus() == button ? ODS_FOCUS : 0) |
                   (IsWindowEnabled(button) ? 0 : ODS_DISABLED);
  item.hwndItem = button;
  item.hDC = dc;
  item.rcItem = client;
  // The structure lives on this stack frame, so the parent may use the pointer only while it
  // handles the message.
  SendMessageW(GetParent(button), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND button) {
  PaintScope scope(button, reinterpret_cast<HFONT>(GetWindowLongPtrW(button, kFontOffset)));
  if (!scope.dc()) return;
  // Type values with no branch of their own are painted as push buttons.
  const DWORD type = Type(button);
  if (type == BS_OWNERDRAW) PaintOwnerDrawn(button, scope.dc(), scope.client());
  else if (type == BS_GROUPBOX) PaintGroup(button, scope.dc(), scope.client());
  else if (IsCheckable(type)) PaintCheck(button, scope.dc(), scope.client());
  else PaintPush(button, scope.dc(), scope.client());
}

LRESULT DialogCode(HWND hwnd) {
  const DWORD type = Type(hwnd);
  if (type == BS_GROUPBOX) return DLGC_STATIC;
  if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
  if (IsCheckType(type)) return DLGC_BUTTON;
  return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DialogCode(hwnd);
    // A group box lets the mouse through, so the controls lying inside it still get their clicks.
    case WM_NCHITTEST: return Type(hwnd) == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      // The handle is only stored; whoever set the font keeps it alive and deletes it.
      SetWindowLongPtrW(hwnd, kFontOffset, static_cast<LONG_PTR>(wParam));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return GetWindowLongPtrW(hwnd, kFontOffset);
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click's second press is handled like a first one. The class has CS_DBLCLKS, so
      // without that case every second click of a quick series would be lost.
      SetFocus(hwnd);
      SetCapture(hwnd);
      Press(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (GetCapture() == hwnd) {
        LONG_PTR state = State(hwnd);
        // Leaving the button lifts only the look. Tracking stays, so moving back in presses it
        // again and releasing inside still clicks.
        SetState(hwnd, Inside(hwnd, lParam) ? (state | BST_PUSHED) : (state & ~BST_PUSHED));
      }
      return 0;
    case WM_LBUTTONUP: {
      // Release must come before ReleaseCapture, which brings WM_CAPTURECHANGED: that handler
      // would clear the tracking bit first, and the click would be lost.
      bool wasPressed = Release(hwnd);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (wasPressed && Inside(hwnd, lParam)) NotifyClicked(hwnd);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != hwnd) Release(hwnd);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) Press(hwnd);
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && Release(hwnd)) NotifyClicked(hwnd);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus cancels a press by the space bar; a mouse press lives on as long as the
      // button has the capture.
      if (GetCapture() != hwnd) Release(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case BM_CLICK:
      // The point (0, 0) lies inside any client area that is not empty, so the two messages make a
      // full click, including the change of focus.
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETCHECK: return IsCheckable(Type(hwnd)) ? (State(hwnd) & kCheckMask) : BST_UNCHECKED;
    case BM_SETCHECK:
      if (IsCheckable(Type(hwnd))) SetCheck(hwnd, static_cast<LONG_PTR>(wParam));
      return 0;
    case BM_GETSTATE:
      return (State(hwnd) & (BST_PUSHED | kCheckMask)) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: {
      LONG_PTR state = State(hwnd);
      // Only the look changes. Without kTracking a later button up sends no click.
      SetState(hwnd, wParam ? (state | BST_PUSHED) : (state & ~BST_PUSHED));
      return 0;
    }
    case BM_SETSTYLE: {
      auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
      // Only the low four type bits are replaced; flags such as BS_FLAT and BS_BITMAP stay.
      SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>((style & ~BS_TYPEMASK) | (wParam & BS_TYPEMASK)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      // The old image is handed back because the button frees none; the caller decides what
      // becomes of it.
      LRESULT previous = SetWindowLongPtrW(hwnd, kImageOffset, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case BM_GETIMAGE: return wParam == IMAGE_BITMAP ? GetWindowLongPtrW(hwnd, kImageOffset) : 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW buttonClass;
  buttonClass.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
  buttonClass.lpfnWndProc = ButtonProc;
  buttonClass.cbWndExtra = 3 * static_cast<int>(sizeof(LONG_PTR));
  buttonClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  buttonClass.lpszClassName = WC_BUTTON;
  ombrix::user::RegisterSystemClass(buttonClass);
  return true;
}();

}  // namespace
