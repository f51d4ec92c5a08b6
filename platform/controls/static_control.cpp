/*
 * Implements the static control: text, bitmaps, icons, rectangles, frames and etched lines, chosen
 * by the type bits of the window style. State lives in three extra window slots holding the font,
 * the shown image and a bitmap the control loaded itself. Messages change a slot or the text and
 * invalidate the window, and WM_PAINT then draws everything, background included. The class
 * registers itself during static initialization, and the space it reserves has to match the slot
 * offsets.
 */
#include "platform/controls/static_control.h"

#include <string>

#include "platform/controls/control_drawing.h"
#include "platform/controls/system_icons.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/image_loading.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

using ombrix::controls::ControlColorBrush;
using ombrix::controls::PaintScope;

// Extra window bytes.
constexpr int kFontOffset = 0;
// Holds a bitmap or an icon, depending on the type style; STM_SETIMAGE and STM_SETICON write the
// same slot.
constexpr int kImageOffset = static_cast<int>(sizeof(LONG_PTR));
// Kept apart from the shown image, so the control still knows which bitmap is its own after
// STM_SETIMAGE has put another in the image slot.
constexpr int kLoadedImageOffset = 2 * static_cast<int>(sizeof(LONG_PTR));  // the picture it loaded itself

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }
HFONT Font(HWND hwnd) { return reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, kFontOffset)); }
HBITMAP Image(HWND hwnd) { return reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, kImageOffset)); }

std::u16string Text(HWND hwnd) {
  // GetWindowTextW counts the terminator in the buffer size, hence the extra character; the resize
  // below cuts the string to what was copied.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

void PaintText(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
  HBRUSH brush = ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  // A transparent control leaves the background as it is, so whatever lies beneath shows between
  // the letters.
  if (!(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) FillRect(dc, &client, brush);
  // The type is a number within the mask, not a set of flags, so it is compared and never tested
  // bit by bit.
  const DWORD type = style & SS_TYPEMASK;
  UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  if (type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP) format |= DT_WORDBREAK | DT_EXPANDTABS;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  // DT_VCENTER works only on a single line, so centring gives up the word wrapping chosen above.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_VCENTER | DT_SINGLELINE;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  SetBkMode(dc, TRANSPARENT);
  // Comes after ControlColorBrush, so that grey replaces any text colour set on the dc before.
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  std::u16string text = Text(hwnd);
  // DrawTextW takes a rectangle it may change, so it gets a copy.
  RECT area = client;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

void PaintBitmap(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
  HBRUSH brush = ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (!(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) FillRect(dc, &client, brush);
  HBITMAP image = Image(hwnd);
  BITMAP info;
  // Without an image the background has still been filled, which wipes a picture that was just
  // removed.
  if (!image || !GetObjectW(image, sizeof(info), &info)) return;
  int x = 0, y = 0;
  if (style & SS_CENTERIMAGE) {
    // A 40 pixel wide bitmap in a 100 pixel client starts at 30. For a bitmap wider than the
    // client the result is negative and its middle part shows.
    x = (client.right - info.bmWidth) / 2;
    y = (client.bottom - info.bmHeight) / 2;
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, image);
  // SS_REALSIZECONTROL fits the picture to the control instead of the control to the picture.
  if (style & SS_REALSIZECONTROL)
    StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  else
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory dc before the dc goes, since a bitmap cannot be deleted
  // or selected elsewhere while a dc holds it.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void PaintIcon(HWND hwnd, HDC dc, const RECT& client) {
  HBRUSH brush = ControlColorBrush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (!(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) FillRect(dc, &client, brush);
  if (HICON icon = reinterpret_cast<HICON>(GetWindowLongPtrW(hwnd, kImageOffset))) DrawIcon(dc, 0, 0, icon);
}

// Fills, frames or etches the client area in system colours, so the blacks, greys and whites of
// the style names follow the colour scheme. The brushes belong to the system and are not deleted.
// An unknown type draws nothing.
void PaintShape(HDC dc, const RECT& client, DWORD type) {
  auto brush = [](int color) { return GetSysColorBrush(color); };
  RECT r = client;
  switch (type) {
    case SS_BLACKRECT: FillRect(dc, &r, brush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(dc, &r, brush(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &r, brush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameRect(dc, &r, brush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(dc, &r, brush(COLOR_BTNSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(dc, &r, brush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP | BF_BOTTOM); break;
    case SS_ETCHEDVERT: DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT | BF_RIGHT); break;
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); break;
    default: break;
  }
}

// Text covers the types up to SS_RIGHT (left, centre, right) and the two unwrapped ones.
// SS_OWNERDRAW draws nothing here, and what remains goes to PaintShape.
void Paint(HWND hwnd) {
  PaintScope scope(hwnd, Font(hwnd));
  if (!scope.dc()) return;
  const DWORD style = Style(hwnd);
  const DWORD type = style & SS_TYPEMASK;
  if (type == SS_BITMAP) PaintBitmap(hwnd, scope.dc(), scope.client(), style);
  else if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) PaintText(hwnd, scope.dc(), scope.client(), style);
  else if (type == SS_ICON) PaintIcon(hwnd, scope.dc(), scope.client());
  else if (type != SS_OWNERDRAW) PaintShape(scope.dc(), scope.client(), type);
}

// Stores the bitmap and returns the previous one to the caller; nothing is deleted here. The
// control takes on the bitmap's size unless a style centres the picture or stretches it to the
// control. A null image clears the slot and leaves the size alone.
LRESULT SetImage(HWND hwnd, WPARAM type, LPARAM image) {
  if (type != IMAGE_BITMAP) return 0;
  const LONG_PTR previous = SetWindowLongPtrW(hwnd, kImageOffset, image);
  BITMAP info;
  const DWORD style = Style(hwnd);
  if (image && !(style & (SS_REALSIZECONTROL | SS_CENTERIMAGE)) &&
      GetObjectW(reinterpret_cast<HBITMAP>(image), sizeof(info), &info))
    SetWindowPos(hwnd, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  return previous;
}

// Tells the parent of a click through WM_COMMAND, with the control's id in the low word, the code
// in the high word and the window in lParam. Controls without SS_NOTIFY stay silent.
void Notify(HWND hwnd, WORD code) {
  if (!(Style(hwnd) & SS_NOTIFY)) return;
  SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
               reinterpret_cast<LPARAM>(hwnd));
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    // HTTRANSPARENT passes the mouse on to the window beneath, so a label does not swallow clicks
    // meant for what lies behind it.
    case WM_NCHITTEST: return (Style(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_CREATE: {
      // A picture in a dialog template names its bitmap resource by number.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if ((Style(hwnd) & SS_TYPEMASK) == SS_BITMAP && create->lpszName && IS_INTRESOURCE(create->lpszName))
        if (HBITMAP picture = LoadBitmapW(create->hInstance, create->lpszName)) {
          // Remembered before it is shown, as WM_NCDESTROY deletes just the bitmap in this slot;
          // those set by message remain the sender's.
          SetWindowLongPtrW(hwnd, kLoadedImageOffset, reinterpret_cast<LONG_PTR>(picture));
          SetImage(hwnd, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        }
      return 0;
    }
    case WM_NCDESTROY:
      if (auto loaded = reinterpret_cast<HBITMAP>(GetWindowLongPtrW(hwnd, kLoadedImageOffset))) DeleteObject(loaded);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_PAINT: Paint(hwnd); return 0;
    // Claims the background as erased, because painting fills it and a separate erase would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      SetWindowLongPtrW(hwnd, kFontOffset, static_cast<LONG_PTR>(wParam));
      // The low word of lParam is the sender's request to redraw at once.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return GetWindowLongPtrW(hwnd, kFontOffset);
    case STM_SETIMAGE: return SetImage(hwnd, wParam, lParam);
    case STM_GETIMAGE: return wParam == IMAGE_BITMAP ? GetWindowLongPtrW(hwnd, kImageOffset) : 0;
    // Unlike STM_SETIMAGE, this leaves the control's size alone.
    case STM_SETICON: {
      const LONG_PTR previous = SetWindowLongPtrW(hwnd, kImageOffset, static_cast<LONG_PTR>(wParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return previous;
    }
    case STM_GETICON: return GetWindowLongPtrW(hwnd, kImageOffset);
    case WM_SETTEXT: {
      // The default handler stores the new text, so it has to run before the repaint that reads
      // it.
      LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONUP: Notify(hwnd, STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: Notify(hwnd, STN_DBLCLK); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

const bool g_registered = [] {
  WNDCLASSEXW staticClass;
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and STN_DBLCLK would not be sent.
  staticClass.style = CS_DBLCLKS | CS_PARENTDC;
  staticClass.lpfnWndProc = StaticProc;
  // One slot each for the font, the image and the loaded bitmap; a new offset above needs a larger
  // count here.
  staticClass.cbWndExtra = 3 * static_cast<int>(sizeof(LONG_PTR));
  staticClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  staticClass.lpszClassName = WC_STATIC;
  ombrix::user::RegisterSystemClass(staticClass);
  return true;
}();

}  // namespace
