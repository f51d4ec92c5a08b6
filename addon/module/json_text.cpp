/*
 * Converts the text to UTF-8 first, then escapes it byte by byte between the quotes.
 */
#include "addon/module/json_text.h"

#include <cstdio>

#include "platform/base/text_conversion.h"

std::string JsonString(const std::u16string& text) {
  std::string out = "\"";
  for (char c : ombrix::WideToUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Where char is signed, bytes of multi-byte characters are negative; without the cast they
        // would be escaped here instead of copied.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}
