/*
 * Decides which scroll bars a page needs, keeps its scroll position within bounds, and draws the
 * bars and handles the mouse on them. Fit must run first: it sets the bars shown and the page size
 * from which the areas, ranges and limits are then worked out. Arrow and track clicks and thumb
 * drags all end in ScrollTo, which bounds the position and invalidates the view when it moved.
 */
#include "host/render/view_scroll_bars.h"

#include <algorithm>
#include <utility>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"

namespace ombrix::host::render {

// A bar may make the page wrap taller or wider and so need the other: after the first
// correction bars once needed stay, so the layout cannot swing between two states.
void ViewScrollBars::Fit(const std::function<SIZE(int width, int height)>& layOut) {
  // Starts from the bars of the last layout, so an unchanged page settles in one pass. From no
  // bars, a view of 800 x 600 and a page 900 high need the vertical bar; the second pass lays out
  // at the narrower width and stops if that is still all it needs.
  std::pair<bool, bool> shown{m_vertical, m_horizontal};
  for (int pass = 0; pass < 3; ++pass) {
    m_vertical = shown.first;
    m_horizontal = shown.second;
    const RECT area = PageArea();
    m_page = layOut(area.right, area.bottom);
    const std::pair<bool, bool> needed{m_page.cy > area.bottom, m_page.cx > area.right};
    if (needed == shown) break;
    // The first pass may drop a bar as well as add one; later passes only add.
    shown = pass == 0 ? needed : std::pair{needed.first || shown.first, needed.second || shown.second};
  }
  // A page that became shorter or narrower may end before the old position, so it is bounded
  // again.
  ScrollTo(m_position);
}

RECT ViewScrollBars::Client() const {
  RECT client{};
  GetClientRect(m_view, &client);
  return client;
}

RECT ViewScrollBars::PageArea() const {
  RECT area = Client();
  // A client area starts at 0, 0, so right and bottom are also width and height. The floor of 0
  // covers a view narrower than the bar itself.
  if (m_vertical) area.right = std::max<LONG>(0, area.right - GetSystemMetrics(SM_CXVSCROLL));
  if (m_horizontal) area.bottom = std::max<LONG>(0, area.bottom - GetSystemMetrics(SM_CYHSCROLL));
  return area;
}

RECT ViewScrollBars::VerticalBar() const {
  const RECT area = PageArea();
  return RECT{area.right, 0, Client().right, area.bottom};
}

RECT ViewScrollBars::HorizontalBar() const {
  const RECT area = PageArea();
  return RECT{0, area.bottom, area.right, Client().bottom};
}

controls::ScrollRange ViewScrollBars::VerticalRange() const {
  return controls::ScrollRange{m_page.cy, PageArea().bottom, m_position.y};
}

controls::ScrollRange ViewScrollBars::HorizontalRange() const {
  return controls::ScrollRange{m_page.cx, PageArea().right, m_position.x};
}

bool ViewScrollBars::ScrollTo(POINT position) {
  position.x = std::clamp<LONG>(position.x, 0, HorizontalRange().Last());
  position.y = std::clamp<LONG>(position.y, 0, VerticalRange().Last());
  // An unmoved page is not invalidated, so scrolling on at either end costs no repaint.
  if (position.x == m_position.x && position.y == m_position.y) return false;
  m_position = position;
  InvalidateRect(m_view, nullptr, FALSE);
  return true;
}

void ViewScrollBars::Draw(HDC dc) const {
  if (m_vertical) controls::DrawVerticalScrollBar(dc, VerticalBar(), VerticalRange());
  if (m_horizontal) controls::DrawHorizontalScrollBar(dc, HorizontalBar(), HorizontalRange());
  if (!m_vertical || !m_horizontal) return;
  const RECT area = PageArea(), client = Client();
  const RECT corner{area.right, area.bottom, client.right, client.bottom};
  FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
}

bool ViewScrollBars::Mouse(UINT message, POINT point) {
  // While a thumb is dragged each message is taken, wherever the mouse is, until the left button
  // is released.
  if (m_drag != Drag::kNone) {
    if (message == WM_MOUSEMOVE) DragTo(point);
    if (message == WM_LBUTTONUP) {
      m_drag = Drag::kNone;
      ReleaseCapture();
    }
    return true;
  }
  const RECT area = PageArea();
  if (point.x < area.right && point.y < area.bottom) return false;
  // Windows sends a quick second press as a double click, so it must count as a press or fast
  // clicks on an arrow would be lost.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) Press(point);
  return true;
}

void ViewScrollBars::Press(POINT point) {
  // The corner between two bars belongs to neither, so a press there is taken but does nothing.
  const bool vertical = m_vertical && point.x >= PageArea().right && point.y < PageArea().bottom;
  const bool horizontal = m_horizontal && point.y >= PageArea().bottom && point.x < PageArea().right;
  if (!vertical && !horizontal) return;
  const controls::ScrollBarParts parts = vertical ? controls::VerticalScrollBarParts(VerticalBar(), VerticalRange())
                                                  : controls::HorizontalScrollBarParts(HorizontalBar(), HorizontalRange());
  const controls::ScrollBarHit hit =
      vertical ? controls::HitVerticalScrollBar(parts, point) : controls::HitHorizontalScrollBar(parts, point);
  const RECT area = PageArea();
  const int line = kLineStep, page = (vertical ? area.bottom : area.right) - kLineStep;
  int step = 0;
  switch (hit) {
    case controls::ScrollBarHit::kUpArrow: step = -line; break;
    case controls::ScrollBarHit::kDownArrow: step = line; break;
    case controls::ScrollBarHit::kPageUp: step = -page; break;
    case controls::ScrollBarHit::kPageDown: step = page; break;
    case controls::ScrollBarHit::kThumb:
      m_drag = vertical ? Drag::kVertical : Drag::kHorizontal;
      // A thumb with its top at 100 taken at 108 gives 8; dragging to 150 then asks for a top of
      // 142, so the thumb does not jump to the mouse.
      m_dragOffset = vertical ? point.y - parts.thumb.top : point.x - parts.thumb.left;
      // The capture keeps moves and the release coming when the mouse leaves the window.
      SetCapture(m_view);
      return;
    case controls::ScrollBarHit::kNone: return;
  }
  if (vertical) ScrollBy(0, step);
  else ScrollBy(step, 0);
}

void ViewScrollBars::DragTo(POINT point) {
  if (m_drag == Drag::kVertical) {
    // Worked out anew for each move, from the current range; the other axis keeps its position.
    const auto parts = controls::VerticalScrollBarParts(VerticalBar(), VerticalRange());
    ScrollTo(POINT{m_position.x, controls::PositionForThumbTop(parts, VerticalRange(), point.y - m_dragOffset)});
  } else {
    const auto parts = controls::HorizontalScrollBarParts(HorizontalBar(), HorizontalRange());
    ScrollTo(POINT{controls::PositionForThumbLeft(parts, HorizontalRange(), point.x - m_dragOffset), m_position.y});
  }
}

}  // namespace ombrix::host::render
