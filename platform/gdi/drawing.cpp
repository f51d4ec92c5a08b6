/*
 * Draws filled shapes, lines, polygons and 3D edges into the bitmap behind a device context. A
 * call resolves its handles, gets its colours, and paints through a Canvas, whose toDevice maps
 * logical rectangles to device pixels within the clip. Rectangles are half open: the right column
 * and bottom row they name are not painted. MoveToEx, LineTo and Polyline share the current
 * position kept in the context's attributes, and Polygon draws its outline through Polyline.
 */
#include "platform/gdi/drawing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/gdi/gdi_state.h"
#include "platform/gdi/system_colors.h"

using namespace ombrix::gdi;

namespace {

bool Valid(const RECT* rect) { return rect != nullptr; }

// A square dot of the pen's width centred on a logical point, limited to the clip.
void Dot(Canvas& canvas, int x, int y, int width, std::uint32_t pixel) {
  // Odd widths are centred, even ones lean right and down: width 3 covers x-1 to x+1, width 4
  // covers x-1 to x+2.
  const int half = (width - 1) / 2;
  canvas.fill(canvas.toDevice({x - half, y - half, x - half + width, y - half + width}), pixel);
}

// Bresenham from (x0, y0) up to, not including, (x1, y1).
void Segment(Canvas& canvas, int x0, int y0, int x1, int y1, int width, std::uint32_t pixel) {
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  // Both tests below use the same doubled error, so one pass can step in x and y together. From
  // (0, 0) to (3, 1) the error starts at 3 - 1 = 2 and the dots are (0, 0), (1, 0) and (2, 1).
  int error = dx + dy;
  while (x0 != x1 || y0 != y1) {
    Dot(canvas, x0, y0, width, pixel);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void FillWithBrush(DeviceContext& dc, const RECT& rect, const GdiObject* brush) {
  COLORREF color = 0;
  if (!BrushColor(dc, brush, color)) return;
  Canvas canvas(dc);
  canvas.fill(canvas.toDevice(rect), PixelFor(dc, color));
}

// Expects a rectangle already limited by toDevice, because it writes the bitmap directly. Applying
// it twice restores the colour: 0x123456 becomes 0xEDCBA9 and then 0x123456 again.
void XorRect(Canvas& canvas, const RECT& device) {
  for (LONG y = device.top; y < device.bottom; ++y)
    for (LONG x = device.left; x < device.right; ++x)
      canvas.bitmap().setPixel(x, y, (canvas.bitmap().pixel(x, y) ^ 0xFFFFFF) & 0xFFFFFF);
}

// Fills a polygon by scanlines with the even-odd rule.
void FillPolygon(Canvas& canvas, const POINT* points, int count, std::uint32_t pixel) {
  if (count < 3) return;
  LONG top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  for (LONG y = top; y < bottom; ++y) {
    std::vector<double> crossings;
    // Sampling at the middle of the row keeps integer vertices off the scan line, so an edge is
    // either crossed or missed.
    const double scan = y + 0.5;
    for (int i = 0; i < count; ++i) {
      const POINT& a = points[i];
      const POINT& b = points[(i + 1) % count];
      // Skips edges with both ends on the same side, horizontal ones included, so the division
      // below never has a zero divisor.
      if ((a.y <= scan) == (b.y <= scan)) continue;
      crossings.push_back(a.x + (scan - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    // Each pair of crossings bounds a filled run. For the triangle (0, 0), (4, 0), (0, 4), row 1
    // is sampled at 1.5 and crossed at 0 and 2.5, which fills pixels 0 to 2.
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const LONG left = static_cast<LONG>(crossings[i] + 0.5);
      const LONG right = static_cast<LONG>(crossings[i + 1] + 0.5);
      canvas.fill(canvas.toDevice({left, y, right, y + 1}), pixel);
    }
  }
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto context = FindDc(dc);
  auto object = FindObject(brush);
  if (!context || !Valid(rect) || !object) return 0;
  FillWithBrush(*context, *rect, object.get());
  return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  auto context = FindDc(dc);
  auto object = FindObject(brush);
  if (!context || !Valid(rect) || !object) return 0;
  // Without this exit an empty rectangle would still get strips: with left and right both 5, the
  // left strip would cover 5..6.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
  const RECT& r = *rect;
  FillWithBrush(*context, {r.left, r.top, r.right, r.top + 1}, object.get());
  FillWithBrush(*context, {r.left, r.bottom - 1, r.right, r.bottom}, object.get());
  FillWithBrush(*context, {r.left, r.top, r.left + 1, r.bottom}, object.get());
  FillWithBrush(*context, {r.right - 1, r.top, r.right, r.bottom}, object.get());
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
  auto context = FindDc(dc);
  if (!context || !Valid(rect)) return FALSE;
  Canvas canvas(*context);
  XorRect(canvas, canvas.toDevice(*rect));
  return TRUE;
}

// Inverts alternate border pixels, so drawing the same rectangle again under the same clip and
// viewport removes it. That works only if no pixel is inverted twice within one call, which the
// two checks and the shorter range of the side loop ensure.
BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  auto context = FindDc(dc);
  if (!context || !Valid(rect)) return FALSE;
  Canvas canvas(*context);
  const RECT& r = *rect;
  auto dotted = [&](int x, int y) {
    if ((x + y) % 2 == 0) XorRect(canvas, canvas.toDevice({x, y, x + 1, y + 1}));
  };
  for (LONG x = r.left; x < r.right; ++x) {
    dotted(x, r.top);
    if (r.bottom - 1 > r.top) dotted(x, r.bottom - 1);
  }
  for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
    dotted(r.left, y);
    if (r.right - 1 > r.left) dotted(r.right - 1, y);
  }
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  auto context = FindDc(dc);
  if (!context) return FALSE;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  COLORREF penColor = 0;
  int width = 1;
  const bool pen = PenColor(*context, context->attributes.pen.object.get(), penColor, width);
  if (!pen) {
    FillWithBrush(*context, {left, top, right - 1, bottom - 1}, context->attributes.brush.object.get());
    return TRUE;
  }
  // With a pen the border lies inside the box: at width 2, a box of 0 to 10 has border pixels 0,
  // 1, 8 and 9 and a fill of 2 to 7.
  FillWithBrush(*context, {left + width, top + width, right - width, bottom - width}, context->attributes.brush.object.get());
  Canvas canvas(*context);
  const std::uint32_t pixel = PixelFor(*context, penColor);
  canvas.fill(canvas.toDevice({left, top, right, top + width}), pixel);
  canvas.fill(canvas.toDevice({left, bottom - width, right, bottom}), pixel);
  canvas.fill(canvas.toDevice({left, top, left + width, bottom}), pixel);
  canvas.fill(canvas.toDevice({right - width, top, right, bottom}), pixel);
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  auto context = FindDc(dc);
  if (!context) return FALSE;
  // Works from pixel centres: a box of 0 to 10 has centre 4.5 and radius 5, so pixels 0 and 9 both
  // lie 0.9 of the radius away and the shape is symmetrical.
  const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
  const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
  if (rx <= 0 || ry <= 0) return TRUE;
  auto inside = [&](int x, int y) {
    const double nx = (x - cx) / rx, ny = (y - cy) / ry;
    return nx * nx + ny * ny <= 1.0;
  };
  COLORREF brushColor = 0, penColor = 0;
  int width = 1;
  const bool brush = BrushColor(*context, context->attributes.brush.object.get(), brushColor);
  const bool pen = PenColor(*context, context->attributes.pen.object.get(), penColor, width);
  Canvas canvas(*context);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      if (!inside(x, y)) continue;
      // A pixel is on the edge when one of its four neighbours falls outside. With no pen, edge
      // pixels fall through to the brush, so the fill reaches the rim.
      const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge && pen) canvas.fill(canvas.toDevice({x, y, x + 1, y + 1}), PixelFor(*context, penColor));
      else if (brush) canvas.fill(canvas.toDevice({x, y, x + 1, y + 1}), PixelFor(*context, brushColor));
    }
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
  auto context = FindDc(dc);
  if (!context) return FALSE;
  if (previous) *previous = context->attributes.position;
  context->attributes.position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  auto context = FindDc(dc);
  if (!context) return FALSE;
  auto& a = context->attributes;
  COLORREF color = 0;
  int width = 1;
  if (PenColor(*context, a.pen.object.get(), color, width)) {
    Canvas canvas(*context);
    Segment(canvas, a.position.x, a.position.y, x, y, width, PixelFor(*context, color));
  }
  // The position moves even when the pen draws nothing. The end point is left undrawn, so the next
  // joined line paints it as its start.
  a.position = {x, y};
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  auto context = FindDc(dc);
  if (!context || !points || count < 2) return FALSE;
  // The lines are drawn by moving the current position, so it is saved here and put back for the
  // caller.
  POINT saved = context->attributes.position;
  MoveToEx(dc, points[0].x, points[0].y, nullptr);
  for (int i = 1; i < count; ++i) LineTo(dc, points[i].x, points[i].y);
  context->attributes.position = saved;
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  auto context = FindDc(dc);
  if (!context || !points || count < 2) return FALSE;
  COLORREF brushColor = 0;
  if (BrushColor(*context, context->attributes.brush.object.get(), brushColor)) {
    Canvas canvas(*context);
    FillPolygon(canvas, points, count, PixelFor(*context, brushColor));
  }
  std::vector<POINT> closed(points, points + count);
  // Repeating the first point closes the outline; the last segment stops just short of it, where
  // the first segment has already drawn. The outline comes after the fill so that it stays on top.
  closed.push_back(points[0]);
  return Polyline(dc, closed.data(), static_cast<int>(closed.size()));
}

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags) {
  auto context = FindDc(dc);
  if (!context || !rect) return FALSE;
  RECT r = *rect;
  struct Ring {
    int topLeft;
    int bottomRight;
  };
  std::vector<Ring> rings;
  const bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  // The outer ring is added first because the drawing loop works inwards. Monochrome takes
  // precedence over flat, and raised over sunken when both bits are set.
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    if (mono) rings.push_back({COLOR_WINDOWFRAME, COLOR_WINDOWFRAME});
    else if (flat) rings.push_back({COLOR_BTNSHADOW, COLOR_BTNSHADOW});
    else if (edge & BDR_RAISEDOUTER) rings.push_back({COLOR_3DLIGHT, COLOR_3DDKSHADOW});
    else rings.push_back({COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT});
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    if (mono || flat) rings.push_back({COLOR_WINDOW, COLOR_WINDOW});
    else if (edge & BDR_RAISEDINNER) rings.push_back({COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW});
    else rings.push_back({COLOR_3DDKSHADOW, COLOR_3DLIGHT});
  }
  Canvas canvas(*context);
  for (const Ring& ring : rings) {
    if (r.right <= r.left || r.bottom <= r.top) break;
    const std::uint32_t tl = PixelFor(*context, GetSysColor(ring.topLeft));
    const std::uint32_t br = PixelFor(*context, GetSysColor(ring.bottomRight));
    if (flags & BF_TOP) canvas.fill(canvas.toDevice({r.left, r.top, r.right, r.top + 1}), tl);
    if (flags & BF_LEFT) canvas.fill(canvas.toDevice({r.left, r.top, r.left + 1, r.bottom}), tl);
    // Bottom and right come after top and left, so they own the corners they share with them.
    if (flags & BF_BOTTOM) canvas.fill(canvas.toDevice({r.left, r.bottom - 1, r.right, r.bottom}), br);
    if (flags & BF_RIGHT) canvas.fill(canvas.toDevice({r.right - 1, r.top, r.right, r.bottom}), br);
    // Only sides that were drawn move inwards: with all four flags, 0..10 becomes 1..9 after one
    // ring and 2..8 after two.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
    canvas.fill(canvas.toDevice(r), PixelFor(*context, GetSysColor(mono || flat ? COLOR_WINDOW : COLOR_BTNFACE)));
  // Hands the caller the area left inside the rings.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
