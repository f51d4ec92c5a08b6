/*
 * Encodes one UTF-16 unit at a time and decodes one byte sequence at a time. Surrogates are not
 * paired when encoding: U+1F600 becomes ED A0 BD ED B8 80, and decoding those two sequences
 * restores the pair.
 */
#include "host/script/engine_text.h"

namespace ombrix::host::script {

std::string toEngineText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      // For example, U+20AC gives E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
  }
  return out;
}

std::u16string fromEngineText(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  auto continuation = [&](std::size_t at) {
    return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
  };
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Stands unless a branch below matches. Only one byte is then skipped, so a cut-off E2 82 at
    // the end gives two U+FFFD.
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
      code = ((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F);
      length = 2;
    } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      code = ((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
      length = 3;
    } else if ((lead & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      code = ((lead & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
             (bytes[i + 3] & 0x3F);
      length = 4;
    }
    if (code >= 0x10000 && code <= 0x10FFFF) {
      // F0 9F 98 80 decodes to 0x1F600; less 0x10000 that is 0xF600, which splits into D83D and
      // DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 | (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 | (code & 0x3FF)));
    } else {
      out.push_back(code > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

}  // namespace ombrix::host::script
