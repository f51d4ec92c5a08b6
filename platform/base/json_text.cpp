/*
 * Escapes text for JSON in one pass over its UTF-8 bytes; JsonString converts UTF-16 first and
 * then adds the quotes, so both share one set of rules.
 */
#include "platform/base/json_text.h"

#include <cstdio>

#include "platform/base/text_conversion.h"

namespace ombrix {

std::string JsonText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The unsigned cast keeps the bytes of multi-byte characters, 0x80 and up, out of this
        // branch where char is signed.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string JsonString(std::u16string_view text) { return "\"" + JsonText(WideToUtf8(text)) + "\""; }

}  // namespace ombrix
