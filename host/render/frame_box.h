// The box of a frame or inline frame element: sized by its style and its width and height
// attributes (300 x 150 pixels unless given, as browsers), drawn with its own background and
// borders; inside its content box the frame's own page is painted by whoever made the box.
// The element's fallback content is never laid out. In a frameset, the frame fills the cell
// the frameset gives it.
//
// Thread: the window's thread.
#pragma once

#include <litehtml/litehtml.h>

#include <functional>

#include "host/render/frame_cell.h"
#include "platform/base/types.h"

namespace ombrix::host::render {

class FrameBox final : public litehtml::html_tag, public FrameCell {
 public:
  // Paints the frame's page into dc within `box` (its content box), not beyond `clip`.
  using Painter = std::function<void(HDC dc, const RECT& box, const RECT& clip)>;

  FrameBox(const std::shared_ptr<litehtml::document>& document, Painter paint);

  bool appendChild(const litehtml::element::ptr& child) override;
  void parse_attributes() override;
  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
  void DrawCell(HDC dc, const RECT& cell, const RECT& clip) override;

 private:
  Painter m_paint;
};

}  // namespace ombrix::host::render
