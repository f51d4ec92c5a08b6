/*
 * Turns a frame element into a box whose content is painted by a callback. Inline frames are
 * painted through draw, which has the base class paint the background and borders first; a
 * frameset calls DrawCell directly, so its frames get neither.
 */
#include "host/render/frame_box.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ombrix::host::render {
namespace {

// A width or height attribute as a style length: bare numbers are pixels.
std::string LengthOf(const char* attribute) {
  std::string length = attribute;
  // The empty check matters because all_of is true for an empty string: "200" becomes "200px",
  // while "50%" and "" pass unchanged.
  const bool number = !length.empty() && std::all_of(length.begin(), length.end(), [](unsigned char c) { return std::isdigit(c); });
  return number ? length + "px" : length;
}

}  // namespace

FrameBox::FrameBox(const std::shared_ptr<litehtml::document>& document, Painter paint)
    : litehtml::html_tag(document), m_paint(std::move(paint)) {}

bool FrameBox::appendChild(const litehtml::element::ptr&) { return false; }

void FrameBox::parse_attributes() {
  for (const char* name : {"width", "height"})
    if (const char* value = get_attr(name); value && *value)
      m_style.add_property(name, LengthOf(value).c_str(), nullptr, false, this);
  litehtml::html_tag::parse_attributes();
}

void FrameBox::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
  litehtml::html_tag::draw(hdc, x, y, clip);
  const RECT box{m_pos.left() + x, m_pos.top() + y, m_pos.right() + x, m_pos.bottom() + y};
  DrawCell(reinterpret_cast<HDC>(hdc), box, clip ? RECT{clip->left(), clip->top(), clip->right(), clip->bottom()} : box);
}

void FrameBox::DrawCell(HDC dc, const RECT& cell, const RECT& clip) {
  const RECT visible{std::max(cell.left, clip.left), std::max(cell.top, clip.top), std::min(cell.right, clip.right),
                     std::min(cell.bottom, clip.bottom)};
  // An empty intersection paints nothing, and neither does a box made without a painter.
  if (visible.right > visible.left && visible.bottom > visible.top && m_paint) m_paint(dc, cell, visible);
}

}  // namespace ombrix::host::render
