// Comparisons of UTF-16 texts without regard to case, as names and keywords are compared: the
// letters of ASCII and Latin-1 fold to their capitals, every other unit stands for itself.
#pragma once

#include <string_view>

namespace ombrix {

char16_t FoldCase(char16_t c);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);
bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix);

}  // namespace ombrix
