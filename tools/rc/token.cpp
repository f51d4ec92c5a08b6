/*
 * Tests identifier tokens against script keywords.
 */
#include "tools/rc/token.h"

#include <algorithm>
#include <cctype>

namespace ombrix::rc {

bool Token::IsKeyword(std::string_view keyword) const {
  // Passing both ends makes MENU differ from MENUEX.
  return kind == Kind::Identifier && std::equal(text.begin(), text.end(), keyword.begin(), keyword.end(), [](char a, char b) {
           // toupper is undefined for negative chars, hence the casts.
           return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
         });
}

}  // namespace ombrix::rc
