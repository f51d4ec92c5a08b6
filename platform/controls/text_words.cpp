/*
 * Finds the run around a position by growing a range both ways while the neighbours are of the
 * same kind.
 */
#include "platform/controls/text_words.h"

#include <algorithm>

namespace ombrix::controls {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

std::pair<std::size_t, std::size_t> WordAround(std::u16string_view text, std::size_t at) {
  if (text.empty()) return {0, 0};
  const std::size_t index = std::min(at, text.size() - 1);
  // In "ab  cd" position 2 is blank, so the run is {2, 4}.
  const bool blank = IsBlank(text[index]);
  std::size_t from = index;
  while (from > 0 && IsBlank(text[from - 1]) == blank) --from;
  std::size_t to = index + 1;
  while (to < text.size() && IsBlank(text[to]) == blank) ++to;
  return {from, to};
}

}  // namespace ombrix::controls
