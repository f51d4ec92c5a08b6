// The lines a multi-line "Edit" shows: its text broken at line breaks and, when it wraps,
// at blanks so that each line fits the width, in the font selected into a device context.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::controls {

// Characters [start, start + length) of the text; the line break itself belongs to no line,
// the blanks where a line wraps belong to the line before.
struct EditLine {
  std::size_t start = 0;
  std::size_t length = 0;
  std::size_t End() const { return start + length; }
};

// A word wider than `width` stays whole on a line of its own. Never empty.
std::vector<EditLine> LayOutEditLines(HDC dc, std::u16string_view text, int width, bool wrap);
// The line that holds character `at` (a position between characters; at the end of a wrapped
// line, the line that follows).
std::size_t LineOfCharacter(const std::vector<EditLine>& lines, std::size_t at);

}  // namespace ombrix::controls
