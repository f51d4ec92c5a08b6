// Words of a control's text as a double click selects them: the run of blank characters
// (spaces, tabs, line breaks) or of other characters that a position lies in.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace ombrix::controls {

// [from, to) of the run around the character at `at` (the last one when `at` is the end).
std::pair<std::size_t, std::size_t> WordAround(std::u16string_view text, std::size_t at);

}  // namespace ombrix::controls
