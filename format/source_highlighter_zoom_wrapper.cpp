#include "format/source_highlighter_zoom_wrapper.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace source_highlighter {
namespace {

// The start of the last "</div" or "</DIV"; npos when neither occurs.
std::size_t FindLastClosingDiv(std::u16string_view page) {
  const std::size_t lower = page.rfind(u"</div");
  const std::size_t upper = page.rfind(u"</DIV");
  if (lower == page.npos) return upper;
  if (upper == page.npos) return lower;
  return std::max(lower, upper);
}

// The first occurrence of the id (Horspool's search): the character under the id's last place
// tells how far the id can move on, most often its whole length.
std::size_t FindZoomElementId(std::u16string_view page) {
  static constexpr std::u16string_view id = kZoomElementId;
  static constexpr std::array<std::uint8_t, 128> kShift = [] {
    std::array<std::uint8_t, 128> shift{};
    shift.fill(std::uint8_t(id.size()));
    for (std::size_t i = 0; i + 1 < id.size(); ++i) shift[id[i]] = std::uint8_t(id.size() - 1 - i);
    return shift;
  }();
  for (std::size_t at = 0; at + id.size() <= page.size();) {
    const char16_t last = page[at + id.size() - 1];
    if (last == id.back() && page.substr(at, id.size()) == id) return at;
    at += last < kShift.size() ? kShift[last] : id.size();
  }
  return page.npos;
}

}  // namespace

std::optional<std::u16string> WithoutZoomWrapper(std::u16string_view page) {
  const std::size_t id = FindZoomElementId(page);
  if (id == page.npos || id == 0) return std::nullopt;
  const std::size_t tagStart = page.rfind(u'<', id - 1);
  const std::size_t tagEnd = page.find(u'>', id);
  if (tagStart == page.npos || tagEnd == page.npos) return std::nullopt;

  std::u16string result(page);
  result.erase(tagStart, tagEnd - tagStart + 1);
  const std::size_t close = FindLastClosingDiv(result);
  if (close != result.npos && close > 0) {
    const std::size_t closeEnd = result.find(u'>', close);
    result.erase(close, closeEnd == result.npos ? result.npos : closeEnd - close + 1);
  }
  return result;
}

}  // namespace source_highlighter
