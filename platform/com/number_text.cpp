/*
 * Converts numbers to UTF-16 text and back. The formatters build narrow ASCII text and widen it.
 * ParseNumber goes the other way: it trims the text, checks it character by character while
 * copying a plain ASCII form, then hands that form to std::from_chars, once for the double and,
 * for whole numbers, again for the integer.
 */
#include "platform/com/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ombrix::com {
namespace {

// Widens char by char, which is right only for ASCII, the one kind of text the formatters pass in.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::u16string FormatReal(double value, int significantDigits) {
  // NaN, infinities and zero are settled first, since %G would write NAN, INF and, for negative
  // zero, -0.
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-Infinity" : u"Infinity";
  if (value == 0) return u"0";
  char buffer[64];
  // %G drops trailing zeros and takes the exponent form once the exponent reaches the precision:
  // with 15 digits, 1e14 is written in full and 1e15 as 1E+15.
  std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
  return Widen(buffer);
}

std::u16string FormatInteger(LONGLONG value) { return Widen(std::to_string(value)); }

std::u16string FormatUnsigned(ULONGLONG value) { return Widen(std::to_string(value)); }

std::optional<ParsedNumber> ParseNumber(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  std::string ascii;
  std::size_t i = begin;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) {
    // A plus sign is dropped because std::from_chars does not accept a leading one.
    if (text[i] == u'-') ascii.push_back('-');
    ++i;
  }
  bool digits = false;
  bool whole = true;
  // A comma is skipped anywhere after the first digit, without checking group sizes: "1,234" and
  // "12,34" both read 1234, but ",5" is refused.
  for (; i < end && (IsDigit(text[i]) || (text[i] == u',' && digits)); ++i) {
    if (text[i] == u',') continue;
    ascii.push_back(static_cast<char>(text[i]));
    digits = true;
  }
  if (i < end && text[i] == u'.') {
    whole = false;
    ascii.push_back('.');
    for (++i; i < end && IsDigit(text[i]); ++i) {
      ascii.push_back(static_cast<char>(text[i]));
      digits = true;
    }
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while ".", "e5" and blank
  // text do not.
  if (!digits) return std::nullopt;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    whole = false;
    ascii.push_back('e');
    ++i;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
    bool exponentDigits = false;
    for (; i < end && IsDigit(text[i]); ++i) {
      ascii.push_back(static_cast<char>(text[i]));
      exponentDigits = true;
    }
    if (!exponentDigits) return std::nullopt;
  }
  if (i != end) return std::nullopt;

  ParsedNumber number;
  const char* first = ascii.data();
  const char* last = ascii.data() + ascii.size();
  auto [realEnd, realError] = std::from_chars(first, last, number.real);
  if (realError == std::errc::result_out_of_range) {
    number.real = ascii.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  } else if (realError != std::errc() || realEnd != last) {
    return std::nullopt;
  }
  if (whole) {
    LONGLONG integer = 0;
    auto [intEnd, intError] = std::from_chars(first, last, integer);
    // A whole number beyond 64 bits, such as 9223372036854775808, leaves integer empty and is
    // carried by real alone.
    if (intError == std::errc() && intEnd == last) number.integer = integer;
  }
  return number;
}

}  // namespace ombrix::com
