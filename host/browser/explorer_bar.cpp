/*
 * Draws and runs a bar made of two nested windows: the outer one paints the edge, title and close
 * box and takes the mouse, the inner one only holds the band. Window messages reach the object
 * through a pointer kept in the outer window's user data. A size change or a new band leads to
 * Layout, which fits both the client and the band under the frame. A drag only reports the wanted
 * height through Events; resizing the bar is left to the receiver, and the resulting WM_SIZE
 * brings control back to Layout.
 */
#include "host/browser/explorer_bar.h"

#include <mutex>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"

namespace ombrix::host {
namespace {

constexpr char16_t kBarClass[] = u"BandSite";
constexpr char16_t kClientClass[] = u"BandSiteClient";
constexpr int kCloseBoxSize = 14;
constexpr int kCloseBoxMargin = 3;

LRESULT ClientProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterClasses(WNDPROC barProcedure) {
  // A class name can be registered only once per module, so later bars skip this. The procedure is
  // passed in because ExplorerBar::Procedure is private and cannot be named here.
  static std::once_flag once;
  std::call_once(once, [barProcedure] {
    WNDCLASSEXW bar{};
    bar.lpfnWndProc = barProcedure;
    bar.lpszClassName = kBarClass;
    RegisterClassExW(&bar);
    WNDCLASSEXW client{};
    client.lpfnWndProc = ClientProcedure;
    client.lpszClassName = kClientClass;
    RegisterClassExW(&client);
  });
}

// The SHORT casts keep the sign: with the mouse captured, a pointer above the bar has a negative
// y, and 0xFFFB has to read as -5, not 65531.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
               static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
}

bool Inside(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

void DrawCross(HDC dc, const RECT& box) {
  HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, pen);
  constexpr int kInset = 4;
  MoveToEx(dc, box.left + kInset, box.top + kInset, nullptr);
  LineTo(dc, box.right - kInset, box.bottom - kInset);
  MoveToEx(dc, box.right - kInset, box.top + kInset, nullptr);
  LineTo(dc, box.left + kInset, box.bottom - kInset);
  // A pen cannot be deleted properly while it is selected into a device context, so the old one
  // goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

ExplorerBar::ExplorerBar(HWND frame, Events events) : m_events(std::move(events)) {
  RegisterClasses(Procedure);
  m_window = CreateWindowExW(0, kBarClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame, nullptr,
                             nullptr, nullptr);
  // Messages sent during CreateWindowExW arrive before this pointer is stored, and Procedure gives
  // them the default handling.
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_client = CreateWindowExW(0, kClientClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, kFrame, 0, 0, m_window,
                             nullptr, nullptr, nullptr);
}

ExplorerBar::~ExplorerBar() {
  // The window may already have gone with its parent frame. Clearing the pointer first keeps the
  // messages that DestroyWindow sends away from an object being destroyed; the client goes along
  // as a child.
  if (IsWindow(m_window)) {
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

void ExplorerBar::SetBand(HWND bandWindow, std::u16string title) {
  m_band = bandWindow;
  m_title = std::move(title);
  Layout();
  InvalidateRect(m_window, nullptr, TRUE);
}

RECT ExplorerBar::CloseBox() const {
  RECT client{};
  GetClientRect(m_window, &client);
  // The box is centred in the caption: 5 + (18 - 14) / 2 = 7. In a bar 300 wide it spans x 283 to
  // 297 and y 7 to 21.
  const int top = kEdge + (kCaption - kCloseBoxSize) / 2;
  return RECT{client.right - kCloseBoxMargin - kCloseBoxSize, top, client.right - kCloseBoxMargin,
              top + kCloseBoxSize};
}

LRESULT ExplorerBar::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ExplorerBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT ExplorerBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: Layout(); return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_LBUTTONUP:
      if (m_dragging) ReleaseCapture();
      m_dragging = false;
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    default:
      break;
  }
  return DefWindowProcW(m_window, message, wParam, lParam);
}

void ExplorerBar::Layout() {
  RECT client{};
  GetClientRect(m_window, &client);
  // The frame takes 23 pixels, so a bar 120 high leaves 97, and one lower than the frame leaves 0
  // rather than a negative height.
  const int height = std::max(0, static_cast<int>(client.bottom) - kFrame);
  MoveWindow(m_client, 0, kFrame, client.right, height, TRUE);
  // The band's window is not owned here and may have been destroyed meanwhile. Its position is
  // relative to its parent, so it fills the client only as a child of m_client.
  if (m_band && IsWindow(m_band)) MoveWindow(m_band, 0, 0, client.right, height, TRUE);
}

void ExplorerBar::Paint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(m_window, &paint);
  RECT client{};
  GetClientRect(m_window, &client);
  RECT strip{0, 0, client.right, kFrame};
  FillRect(dc, &strip, GetSysColorBrush(COLOR_3DFACE));
  RECT edge{0, 0, client.right, kEdge};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_TOP | BF_BOTTOM);
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  RECT box = CloseBox();
  RECT title{6, kEdge, box.left - 4, kFrame};
  DrawTextW(dc, m_title.c_str(), static_cast<int>(m_title.size()), &title,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, oldFont);
  DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
  DrawCross(dc, box);
  EndPaint(m_window, &paint);
}

void ExplorerBar::OnButtonDown(POINT point) {
  if (Inside(CloseBox(), point)) {
    if (m_events.close) m_events.close();
    return;
  }
  if (point.y >= kEdge) return;
  RECT bar{};
  GetWindowRect(m_window, &bar);
  // The drag is measured in screen coordinates, because client coordinates would shift under the
  // pointer whenever resizing moves the bar's top.
  POINT screen = point;
  ClientToScreen(m_window, &screen);
  m_dragging = true;
  m_dragStartY = screen.y;
  m_dragStartHeight = bar.bottom - bar.top;
  SetCapture(m_window);
}

void ExplorerBar::OnMouseMove(POINT point) {
  if (!m_dragging) return;
  POINT screen = point;
  ClientToScreen(m_window, &screen);
  // Moving up makes the bar higher: from height 120 at screen y 500, a pointer at 470 asks for 120
  // - (470 - 500) = 150. The result is not limited here and can even be negative.
  if (m_events.dragHeight) m_events.dragHeight(m_dragStartHeight - (screen.y - m_dragStartY));
}

bool ExplorerBar::OnSetCursor() {
  // WM_SETCURSOR carries a hit-test code but no position, so the pointer is looked up. Child
  // windows pass this message to their parent, hence the test that the pointer is really on the
  // edge.
  POINT cursor{};
  GetCursorPos(&cursor);
  ScreenToClient(m_window, &cursor);
  if (!m_dragging && (cursor.y < 0 || cursor.y >= kEdge)) return false;
  SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
  return true;
}

}  // namespace ombrix::host
