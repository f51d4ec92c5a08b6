/*
 * Draws an img element either through the base class or, when the callback reports its picture as
 * broken, as a frame with alt text. The callback is asked at each draw, so a picture that arrives
 * later shows at the next one.
 */
#include "host/render/image_box.h"

#include <litehtml/document.h>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"

namespace ombrix::host::render {
namespace {

constexpr COLORREF kBrokenFrame = RGB(0xC0, 0xC0, 0xC0);
constexpr int kAltInset = 2;  // the alt text's distance from the frame's top left corner

}  // namespace

ImageBox::ImageBox(const std::shared_ptr<litehtml::document>& document, std::function<bool(const char*)> broken)
    : litehtml::el_image(document), m_broken(std::move(broken)) {}

void ImageBox::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
  const char* src = get_attr("src", "");
  if (!m_broken(src)) return litehtml::el_image::draw(hdc, x, y, clip);
  // Paints the element's background and borders without the picture, which el_image::draw would
  // ask the container for.
  litehtml::html_tag::draw(hdc, x, y, clip);
  litehtml::position box = m_pos;
  box.x += x;
  box.y += y;
  if (box.width > 0 && box.height > 0 && (!clip || box.does_intersect(clip))) DrawBroken(hdc, box);
}

void ImageBox::DrawBroken(litehtml::uint_ptr hdc, const litehtml::position& box) {
  auto dc = reinterpret_cast<HDC>(hdc);
  const RECT frame{box.left(), box.top(), box.right(), box.bottom()};
  HBRUSH brush = CreateSolidBrush(kBrokenFrame);
  FrameRect(dc, &frame, brush);
  DeleteObject(brush);
  const char* alt = get_attr("alt", "");
  if (*alt == 0) return;
  litehtml::font_metrics metrics;
  const litehtml::uint_ptr font = get_font(&metrics);
  const int saved = SaveDC(dc);
  // Leaves out the frame's one-pixel line, so that long text cannot paint over it; RestoreDC lifts
  // the clip again.
  IntersectClipRect(dc, frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1);
  // A box 100 pixels wide leaves 96 for the text, as the inset is taken off at both sides.
  get_document()->container()->draw_text(hdc, alt, font, get_color("color", true),
                                         litehtml::position(box.left() + kAltInset, box.top() + kAltInset,
                                                            box.width - 2 * kAltInset, metrics.height));
  RestoreDC(dc, saved);
}

}  // namespace ombrix::host::render
