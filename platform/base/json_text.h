// Text written into JSON: quotes, backslashes and control characters escaped, the rest of
// the UTF-8 passed as it is.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {
// The contents of a JSON string (without its quotes).
std::string JsonText(std::string_view utf8);
// text as a JSON string literal, quotes included.
std::string JsonString(std::u16string_view text);
}  // namespace ombrix
