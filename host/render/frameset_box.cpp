#include "host/render/frameset_box.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"

namespace ombrix::host::render {
namespace {

struct Track {
  enum class Kind { kPixels, kPercent, kShare } kind = Kind::kShare;
  int value = 1;
};

std::vector<Track> ParseTracks(std::string_view list) {
  std::vector<Track> tracks;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    Track track;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), track.value);
    const std::string_view unit(end, static_cast<std::size_t>(item.data() + item.size() - end));
    if (error != std::errc()) track.value = 1;
    track.value = std::max(track.value, 0);
    track.kind = unit.starts_with("*") ? Track::Kind::kShare : unit.starts_with("%") ? Track::Kind::kPercent : Track::Kind::kPixels;
    tracks.push_back(track);
  }
  if (tracks.empty()) tracks.push_back(Track{});
  return tracks;
}

// The cells of a box cut into rows x columns, row by row, `gap` pixels between neighbours.
std::vector<RECT> Cells(const RECT& box, std::string_view rows, std::string_view columns, int gap) {
  const auto tracks = [gap](std::string_view list, int total) {
    const std::size_t count = ParseTracks(list).size();
    const int gaps = static_cast<int>(std::min<std::size_t>(count - 1, static_cast<std::size_t>(total / std::max(gap, 1))));
    return TrackSizes(list, std::max(0, total - gaps * gap));
  };
  const std::vector<int> heights = tracks(rows, box.bottom - box.top);
  const std::vector<int> widths = tracks(columns, box.right - box.left);
  std::vector<RECT> cells;
  int top = box.top;
  for (int height : heights) {
    int left = box.left;
    for (int width : widths) {
      cells.push_back(RECT{left, top, std::min<int>(left + width, box.right), std::min<int>(top + height, box.bottom)});
      left += width + gap;
    }
    top += height + gap;
  }
  return cells;
}

// A frame border as the browsers of the time drew it: a raised bar of the 3D face colour,
// lit along its top or left edge and shaded along the other.
void DrawBorder(HDC dc, const RECT& border, bool vertical) {
  FillRect(dc, &border, GetSysColorBrush(COLOR_3DFACE));
  const int width = vertical ? border.right - border.left : border.bottom - border.top;
  if (width < 2) return;
  const RECT lit = vertical ? RECT{border.left, border.top, border.left + 1, border.bottom}
                            : RECT{border.left, border.top, border.right, border.top + 1};
  const RECT shaded = vertical ? RECT{border.right - 1, border.top, border.right, border.bottom}
                               : RECT{border.left, border.bottom - 1, border.right, border.bottom};
  FillRect(dc, &lit, GetSysColorBrush(COLOR_3DHILIGHT));
  FillRect(dc, &shaded, GetSysColorBrush(COLOR_3DSHADOW));
}

// The borders between the cells, across the whole box: after each column of the first row
// and each row of the first column but the last.
void DrawBorders(HDC dc, const RECT& box, const std::vector<RECT>& cells, int gap) {
  for (const RECT& cell : cells) {
    if (cell.top == box.top && cell.right < box.right)
      DrawBorder(dc, RECT{cell.right, box.top, std::min<int>(cell.right + gap, box.right), box.bottom}, true);
    if (cell.left == box.left && cell.bottom < box.bottom)
      DrawBorder(dc, RECT{box.left, cell.bottom, box.right, std::min<int>(cell.bottom + gap, box.bottom)}, false);
  }
}

}  // namespace

std::vector<int> TrackSizes(std::string_view list, int total) {
  const std::vector<Track> tracks = ParseTracks(list);
  std::vector<long long> sizes(tracks.size(), 0);
  long long fixed = 0, shares = 0;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (tracks[i].kind == Track::Kind::kShare) {
      shares += tracks[i].value;
      continue;
    }
    sizes[i] = tracks[i].kind == Track::Kind::kPixels ? tracks[i].value : static_cast<long long>(tracks[i].value) * total / 100;
    fixed += sizes[i];
  }
  if (fixed > total)
    for (std::size_t i = 0; i < tracks.size(); ++i) sizes[i] = sizes[i] * total / fixed;
  long long rest = std::max(0LL, total - std::min<long long>(fixed, total));
  for (std::size_t i = 0; i < tracks.size() && shares > 0; ++i)
    if (tracks[i].kind == Track::Kind::kShare) sizes[i] = rest * tracks[i].value / shares;
  // What rounding left over goes to the last track, so that the tracks fill the total.
  sizes.back() += total - std::accumulate(sizes.begin(), sizes.end(), 0LL);
  return std::vector<int>(sizes.begin(), sizes.end());
}

FramesetBox::FramesetBox(const std::shared_ptr<litehtml::document>& document) : litehtml::html_tag(document) {}

int FramesetBox::render(int x, int y, int max_width, bool) {
  litehtml::position client;
  get_document()->container()->get_client_rect(client);
  m_pos = litehtml::position(x, y, max_width, std::max(0, client.height - y));
  return max_width;
}

void FramesetBox::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) {
  const RECT box{m_pos.left() + x, m_pos.top() + y, m_pos.right() + x, m_pos.bottom() + y};
  const RECT whole = clip ? RECT{clip->left(), clip->top(), clip->right(), clip->bottom()} : box;
  DrawCell(reinterpret_cast<HDC>(hdc), box, whole);
}

// The cells are drawn by draw; litehtml has laid none of the children out.
void FramesetBox::draw_children(litehtml::uint_ptr, int, int, const litehtml::position*, litehtml::draw_flag, int) {}

// frameborder="0" or "no" turns the borders off, border="N" sets their width; a nested
// frameset takes both from its parent unless it says otherwise.
int FramesetBox::BorderWidth() const {
  const char* border = get_attr("border");
  if (const char* frameBorder = get_attr("frameborder")) {
    const std::string_view value = frameBorder;
    if (value == "0" || value == "no") return 0;
  }
  if (border) {
    int width = 0;
    const std::string_view text = border;
    std::from_chars(text.data(), text.data() + text.size(), width);
    return std::clamp(width, 0, kMaxBorder);
  }
  const auto* parent = dynamic_cast<const FramesetBox*>(this->parent().get());
  return parent ? parent->BorderWidth() : kDefaultBorder;
}

void FramesetBox::DrawCell(HDC dc, const RECT& cell, const RECT& clip) {
  const int gap = BorderWidth();
  const std::vector<RECT> cells = Cells(cell, get_attr("rows", ""), get_attr("cols", ""), gap);
  if (gap > 0) {
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    DrawBorders(dc, cell, cells, gap);
    RestoreDC(dc, saved);
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < get_children_count() && next < cells.size(); ++i)
    if (auto* child = dynamic_cast<FrameCell*>(get_child(static_cast<int>(i)).get())) child->DrawCell(dc, cells[next++], clip);
}

}  // namespace ombrix::host::render
