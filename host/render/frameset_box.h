// The box of a frameset: the whole view for the page's own frameset, cut into the rows and
// columns its attributes give ("100", "30%", "*", "2*"; one of each when absent), whose
// cells its frames and nested framesets fill in document order, row by row, with borders
// between them: 2 pixels of raised 3D face by default, as the browsers of the time drew
// them; the frameset's border and frameborder attributes change that.
//
// Thread: the window's thread.
#pragma once

#include <string_view>
#include <vector>

#include "host/render/frame_cell.h"

namespace ombrix::host::render {

// The sizes of the tracks a rows or cols list makes of `total` pixels: pixels and percentages
// first (scaled down when they do not fit), the rest shared by the starred tracks by weight,
// or given to the last track when none is starred.
std::vector<int> TrackSizes(std::string_view list, int total);

class FramesetBox final : public litehtml::html_tag, public FrameCell {
 public:
  explicit FramesetBox(const std::shared_ptr<litehtml::document>& document);

  int render(int x, int y, int max_width, bool second_pass = false) override;
  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;
  void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip, litehtml::draw_flag flag,
                     int zindex) override;
  void DrawCell(HDC dc, const RECT& cell, const RECT& clip) override;

 private:
  static constexpr int kDefaultBorder = 2;
  static constexpr int kMaxBorder = 100;
  int BorderWidth() const;
};

}  // namespace ombrix::host::render
