/*
 * Computes, draws and hit-tests scroll bars without keeping any state. The layout is worked out
 * once, for the vertical bar, from the strip and the range; drawing and hit testing both rely on
 * the resulting parts, so what is drawn is also what is hit. The horizontal functions swap x and
 * y, use the vertical calculation and swap back where they return rectangles. PositionForThumbTop
 * reverses the layout, turning a dragged thumb edge into a position.
 */
#include "platform/controls/scroll_bar.h"

#include <algorithm>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"

namespace ombrix::controls {
namespace {

// Smallest thumb length in pixels. A track shorter than this gets no thumb at all.
constexpr int kMinimumThumb = 8;
constexpr int kArrowRows = 4;

void FillWith(HDC dc, RECT rect, int colorIndex) { FillRect(dc, &rect, GetSysColorBrush(colorIndex)); }

// The classic track: a checkerboard of the highlight and the face colours.
void DrawTrack(HDC dc, const RECT& track) {
  FillWith(dc, track, COLOR_BTNFACE);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  // The lit pixels are those whose x and y are both even or both odd: with left 3 and y 10 the row
  // starts at x 4. The pattern hangs on the coordinates and so stays put when the track changes
  // size.
  for (int y = track.top; y < track.bottom; ++y)
    for (int x = track.left + (y + track.left) % 2; x < track.right; x += 2) SetPixel(dc, x, y, light);
}

// A raised button face, as the arrows and the thumb are drawn.
void DrawButtonFace(HDC dc, RECT rect) {
  FillWith(dc, rect, COLOR_BTNFACE);
  DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
}

// Swaps the axes. Applying it twice gives the rectangle back, so the same function serves for both
// directions.
RECT Transposed(const RECT& rect) { return RECT{rect.top, rect.left, rect.bottom, rect.right}; }

ScrollBarParts Transposed(const ScrollBarParts& parts) {
  return {Transposed(parts.upArrow), Transposed(parts.downArrow), Transposed(parts.track), Transposed(parts.thumb)};
}

enum class Arrow { kUp, kDown, kLeft, kRight };

// The solid triangle of an arrow button, one line of pixels at a time, centred.
void DrawArrowGlyph(HDC dc, const RECT& button, Arrow arrow, int colorIndex, int offset) {
  const bool across = arrow == Arrow::kLeft || arrow == Arrow::kRight;
  const bool first = arrow == Arrow::kUp || arrow == Arrow::kLeft;
  const int middleX = (button.left + button.right) / 2 + offset;
  const int middleY = (button.top + button.bottom) / 2 + offset;
  const int startX = button.left + (button.right - button.left - kArrowRows) / 2 + offset;
  const int startY = button.top + (button.bottom - button.top - kArrowRows) / 2 + offset;
  for (int line = 0; line < kArrowRows; ++line) {
    const int half = first ? line : kArrowRows - 1 - line;
    const RECT part = across ? RECT{startX + line, middleY - half, startX + line + 1, middleY + half + 1}
                             : RECT{middleX - half, startY + line, middleX + half + 1, startY + line + 1};
    FillWith(dc, part, colorIndex);
  }
}

void DrawArrowButton(HDC dc, const RECT& button, Arrow arrow, bool enabled) {
  DrawButtonFace(dc, button);
  if (enabled) {
    DrawArrowGlyph(dc, button, arrow, COLOR_BTNTEXT, 0);
  } else {
    // Disabled arrows are etched: a light copy below right, the grey one on top.
    DrawArrowGlyph(dc, button, arrow, COLOR_BTNHIGHLIGHT, 1);
    DrawArrowGlyph(dc, button, arrow, COLOR_GRAYTEXT, 0);
  }
}

void DrawParts(HDC dc, const ScrollBarParts& parts, bool enabled, Arrow first, Arrow second) {
  DrawTrack(dc, parts.track);
  DrawArrowButton(dc, parts.upArrow, first, enabled);
  DrawArrowButton(dc, parts.downArrow, second, enabled);
  // The thumb lies on the track and has to be drawn after it.
  if (!IsRectEmpty(&parts.thumb)) DrawButtonFace(dc, parts.thumb);
}

}  // namespace

// For a bar 16 wide and 116 high, with total 100, page 25 and position 30, the arrows take 16 each
// and the track runs from 16 to 100. The thumb is 84 * 25 / 100 = 21 long and starts at 16 + 63 *
// 30 / 75 = 41.
ScrollBarParts VerticalScrollBarParts(const RECT& bar, const ScrollRange& range) {
  // On a short bar the arrows shrink to half its height each, so they never overlap.
  const int arrow = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
  ScrollBarParts parts{};
  parts.upArrow = {bar.left, bar.top, bar.right, bar.top + arrow};
  parts.downArrow = {bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  parts.track = {bar.left, parts.upArrow.bottom, bar.right, parts.downArrow.top};
  const int trackLength = parts.track.bottom - parts.track.top;
  // Returning here leaves the thumb empty, which drawing and hit testing check for. Past this
  // point Last() is above zero and can be divided by.
  if (!range.Scrollable() || trackLength < kMinimumThumb) return parts;
  const int thumbLength = std::max(kMinimumThumb, trackLength * range.page / range.total);
  const int position = std::clamp(range.position, 0, range.Last());
  const int thumbTop = parts.track.top + (trackLength - thumbLength) * position / range.Last();
  parts.thumb = {bar.left, thumbTop, bar.right, thumbTop + thumbLength};
  return parts;
}

void DrawVerticalScrollBar(HDC dc, const RECT& bar, const ScrollRange& range) {
  DrawParts(dc, VerticalScrollBarParts(bar, range), range.Scrollable(), Arrow::kUp, Arrow::kDown);
}

// The lower edge of a rectangle is outside it, so a point at thumb.bottom already belongs to the
// page-down area. Without a thumb the track answers kNone.
ScrollBarHit HitVerticalScrollBar(const ScrollBarParts& parts, POINT point) {
  if (PtInRect(&parts.upArrow, point)) return ScrollBarHit::kUpArrow;
  if (PtInRect(&parts.downArrow, point)) return ScrollBarHit::kDownArrow;
  if (!PtInRect(&parts.track, point) || IsRectEmpty(&parts.thumb)) return ScrollBarHit::kNone;
  if (point.y < parts.thumb.top) return ScrollBarHit::kPageUp;
  if (point.y >= parts.thumb.bottom) return ScrollBarHit::kPageDown;
  return ScrollBarHit::kThumb;
}

// Undoes the layout: with the track from 16 to 100 and a thumb of 21, a top at 41 gives (25 * 75 +
// 31) / 63 = 30, where plain division would give 29. Tops outside the track are clamped to its
// ends.
int PositionForThumbTop(const ScrollBarParts& parts, const ScrollRange& range, int thumbTop) {
  const int travel = (parts.track.bottom - parts.track.top) - (parts.thumb.bottom - parts.thumb.top);
  if (travel <= 0 || !range.Scrollable()) return 0;
  const int offset = std::clamp(thumbTop - static_cast<int>(parts.track.top), 0, travel);
  // Rounded to the nearest position, so that dragging back to a spot gives its position again.
  return (offset * range.Last() + travel / 2) / travel;
}

ScrollBarParts HorizontalScrollBarParts(const RECT& bar, const ScrollRange& range) {
  return Transposed(VerticalScrollBarParts(Transposed(bar), range));
}

void DrawHorizontalScrollBar(HDC dc, const RECT& bar, const ScrollRange& range) {
  DrawParts(dc, HorizontalScrollBarParts(bar, range), range.Scrollable(), Arrow::kLeft, Arrow::kRight);
}

ScrollBarHit HitHorizontalScrollBar(const ScrollBarParts& parts, POINT point) {
  // The parts and the point must be turned together, or they would be compared on different axes.
  return HitVerticalScrollBar(Transposed(parts), POINT{point.y, point.x});
}

int PositionForThumbLeft(const ScrollBarParts& parts, const ScrollRange& range, int thumbLeft) {
  return PositionForThumbTop(Transposed(parts), range, thumbLeft);
}

}  // namespace ombrix::controls
