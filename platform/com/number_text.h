// Number texts of the automation coercion (English (United States) forms): doubles with a
// given number of significant digits in the shortest form, and the parsing of number texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace ombrix::com {

// "0.333333333333333", "0.1", "1E+21", "1E-05", "-2.5"; negative zero reads "0".
std::u16string FormatReal(double value, int significantDigits);
std::u16string FormatInteger(LONGLONG value);
std::u16string FormatUnsigned(ULONGLONG value);

struct ParsedNumber {
  // Exact when the text is a whole number in range of 64 bits, without fraction or exponent.
  std::optional<LONGLONG> integer;
  double real = 0;
};

// Surrounding blanks, a sign, digits with "," group separators, a "." fraction and an
// exponent; nothing for any other text.
std::optional<ParsedNumber> ParseNumber(std::u16string_view text);

}  // namespace ombrix::com
