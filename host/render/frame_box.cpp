#include "host/render/frame_box.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ombrix::host::render {
namespace {

// A width or height attribute as a style length: bare numbers are pixels.
std::string LengthOf(const char* attribute) {
  std::string length = attribute;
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
  RECT visible = box;
  if (clip) {
    visible.left = std::max<LONG>(visible.left, clip->left());
    visible.top = std::max<LONG>(visible.top, clip->top());
    visible.right = std::min<LONG>(visible.right, clip->right());
    visible.bottom = std::min<LONG>(visible.bottom, clip->bottom());
  }
  if (visible.right > visible.left && visible.bottom > visible.top && m_paint) m_paint(reinterpret_cast<HDC>(hdc), box, visible);
}

}  // namespace ombrix::host::render
