/*
 * Cuts the zoom element out of a page's text in two steps. The id is located first, and the
 * nearest '<' before it and the nearest '>' after it bound the opening tag; then, in a copy that
 * has already lost that tag, the last closing div goes too. The page itself is only read, and the
 * copy is made once both ends of the tag are known.
 */
#include "addon/format/source_highlighter_zoom_wrapper.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "addon/format/source_highlighter_plain_set.h"

namespace source_highlighter {
namespace {

// The start of the last "</div" or "</DIV"; npos when neither occurs.
std::size_t FindLastClosingDiv(std::u16string_view page) {
  // Only the all-lower and all-upper spellings are searched, so a mixed one such as "</Div" is
  // passed over.
  const std::size_t lower = page.rfind(u"</div");
  const std::size_t upper = page.rfind(u"</DIV");
  if (lower == page.npos) return upper;
  if (upper == page.npos) return lower;
  return std::max(lower, upper);
}

// The first occurrence of the id: places where its first character stands (rare in pages),
// found two lane groups at a time, each compared whole.
std::size_t FindZoomElementId(std::u16string_view page) {
  static constexpr std::u16string_view id = kZoomElementId;
  if (page.size() < id.size()) return page.npos;
  const std::size_t places = page.size() - id.size() + 1;
  const auto isIdAt = [&](std::size_t at) { return page.substr(at, id.size()) == id; };
  constexpr std::size_t kWidth = 2 * kLaneCount;
  static_assert(kWidth <= id.size(), "the loads stay within the page");
  std::size_t at = 0;
  for (; at + kWidth <= places; at += kWidth) {
    Lanes first, second;
    __builtin_memcpy(&first, page.data() + at, sizeof first);
    __builtin_memcpy(&second, page.data() + at + kLaneCount, sizeof second);
    // Each 16-bit lane yields two bits, so bit 6 or 7 stands for place at + 3; the second group
    // fills the upper half of the mask.
    std::uint32_t candidates = ByteBits(first == Splat(id[0])) | ByteBits(second == Splat(id[0])) << 16;
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t place = at + std::size_t(std::countr_zero(candidates)) / 2;
      candidates &= candidates - 1;  // a lane has two bits
      if (isIdAt(place)) return place;
    }
  }
  for (; at < places; ++at) {
    if (isIdAt(at)) return at;
  }
  return page.npos;
}

}  // namespace

std::optional<std::u16string> WithoutZoomWrapper(std::u16string_view page) {
  const std::size_t id = FindZoomElementId(page);
  // With id 0 the search below would start at id - 1, which wraps round to npos and scans the
  // whole page.
  if (id == page.npos || id == 0) return std::nullopt;
  const std::size_t tagStart = page.rfind(u'<', id - 1);
  const std::size_t tagEnd = page.find(u'>', id);
  if (tagStart == page.npos || tagEnd == page.npos) return std::nullopt;

  std::u16string result(page);
  result.erase(tagStart, tagEnd - tagStart + 1);
  const std::size_t close = FindLastClosingDiv(result);
  if (close != result.npos && close > 0) {
    // Once its opening tag is gone, a page may read "hi</div>": close is 2 and closeEnd 7, so 6
    // characters are erased and "hi" stays. Without a '>' everything from close on is cut.
    const std::size_t closeEnd = result.find(u'>', close);
    result.erase(close, closeEnd == result.npos ? result.npos : closeEnd - close + 1);
  }
  return result;
}

}  // namespace source_highlighter
