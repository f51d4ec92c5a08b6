#include "host/render/frameset_box.h"

#include <algorithm>
#include <charconv>
#include <numeric>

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

// The cells of a box cut into rows x columns, row by row.
std::vector<RECT> Cells(const RECT& box, std::string_view rows, std::string_view columns) {
  const std::vector<int> heights = TrackSizes(rows, box.bottom - box.top);
  const std::vector<int> widths = TrackSizes(columns, box.right - box.left);
  std::vector<RECT> cells;
  int top = box.top;
  for (int height : heights) {
    int left = box.left;
    for (int width : widths) {
      cells.push_back(RECT{left, top, left + width, top + height});
      left += width;
    }
    top += height;
  }
  return cells;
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

void FramesetBox::DrawCell(HDC dc, const RECT& cell, const RECT& clip) {
  const std::vector<RECT> cells = Cells(cell, get_attr("rows", ""), get_attr("cols", ""));
  std::size_t next = 0;
  for (std::size_t i = 0; i < get_children_count() && next < cells.size(); ++i)
    if (auto* child = dynamic_cast<FrameCell*>(get_child(static_cast<int>(i)).get())) child->DrawCell(dc, cells[next++], clip);
}

}  // namespace ombrix::host::render
