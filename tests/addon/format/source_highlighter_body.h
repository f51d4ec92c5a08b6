// The body of a highlighted document: what lies between the fixed header and the trailer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "addon/format/source_highlighter.h"
#include "addon/format/source_highlighter_formatters.h"

namespace ombrix::test {

inline std::u16string HighlightedBody(SourceFormat format, std::u16string_view text) {
  std::u16string document;
  EXPECT_TRUE(FormatSourceRtf(std::u16string(text).c_str(), format, document));
  if (!document.starts_with(kSourceRtfHeader) || !document.ends_with(kSourceRtfTrailer)) {
    ADD_FAILURE() << "not a whole document";
    return document;
  }
  return document.substr(kSourceRtfHeader.size(), document.size() - kSourceRtfHeader.size() - kSourceRtfTrailer.size());
}

// The body one script formatter makes of text on its own, not nested in a page (VBScript is
// reached in a page only through a script tag's language attribute).
inline std::u16string ScriptBody(void (*format)(const WCHAR*&, const WCHAR*, source_highlighter::RtfOutput&, bool),
                                 std::u16string_view text) {
  const std::u16string source(text);
  std::u16string body;
  {
    source_highlighter::RtfOutput out(body, 10 * source.size() + 16);
    const WCHAR* in = source.c_str();
    format(in, in + source.size(), out, false);
  }
  return body;
}

// UTF-16 text shown readably in failure messages (non-ASCII as \x{...}).
inline std::string Readable(std::u16string_view text) {
  std::string result;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      result += char(c);
    } else {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\x{%X}", unsigned(c));
      result += buffer;
    }
  }
  return result;
}

struct HighlightCase {
  const char* name;
  SourceFormat format;
  std::u16string_view text;
  std::u16string_view body;
};

inline void PrintTo(const HighlightCase& c, std::ostream* os) { *os << c.name; }

}  // namespace ombrix::test
