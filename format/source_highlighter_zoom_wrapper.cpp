#include "format/source_highlighter_zoom_wrapper.h"

#include <algorithm>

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

}  // namespace

std::optional<std::u16string> WithoutZoomWrapper(std::u16string_view page) {
  const std::size_t id = page.find(kZoomElementId);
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
