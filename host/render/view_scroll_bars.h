// The document view's scroll bars: a vertical one along the right edge while the page is
// taller than the view, a horizontal one along the bottom while it is wider (the square
// between them in the face colour), where the page is scrolled to, and the bars' share of the
// mouse: arrows, track (a page at a time) and a thumb dragged with the capture.
//
// Thread: the view's thread.
#pragma once

#include <functional>

#include "platform/base/types.h"
#include "platform/controls/scroll_bar.h"

namespace ombrix::host::render {

class ViewScrollBars {
 public:
  static constexpr int kLineStep = 40;  // pixels per arrow click, key and wheel notch

  explicit ViewScrollBars(HWND view) : m_view(view) {}

  // Lays the page out beside the bars it needs: `layOut(width, height)` lays it out at that
  // size of the view and answers the page's size.
  void Fit(const std::function<SIZE(int width, int height)>& layOut);
  // The client area that shows the page: all of it less the bars.
  RECT PageArea() const;
  // How far the page is scrolled (left, top), within the page as last laid out.
  POINT position() const { return m_position; }
  // Scrolls there (bounded by the page); true when the page moved.
  bool ScrollTo(POINT position);
  bool ScrollBy(int dx, int dy) { return ScrollTo(POINT{m_position.x + dx, m_position.y + dy}); }
  void Draw(HDC dc) const;
  // True when the bars took the mouse message (at a point of the client area).
  bool Mouse(UINT message, POINT point);
  void Reset() { m_position = POINT{}; }

 private:
  enum class Drag { kNone, kVertical, kHorizontal };

  RECT Client() const;
  RECT VerticalBar() const;
  RECT HorizontalBar() const;
  controls::ScrollRange VerticalRange() const;
  controls::ScrollRange HorizontalRange() const;
  void Press(POINT point);
  void DragTo(POINT point);

  HWND m_view;
  bool m_vertical = false;    // shown with the last layout
  bool m_horizontal = false;
  SIZE m_page{};              // of the last layout
  POINT m_position{};
  Drag m_drag = Drag::kNone;
  int m_dragOffset = 0;       // where the thumb was taken, from its top or left edge
};

}  // namespace ombrix::host::render
