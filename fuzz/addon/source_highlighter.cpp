// Arbitrary UTF-16 text in each format: the document is always whole (header, body, trailer),
// within its capacity, made of characters up to 255, and its unescaped braces balance.
#include "addon/format/source_highlighter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "source highlighter: %s\n", what);
  std::abort();
}

// Depth of the unescaped braces; a backslash takes the next character with it. The trailer
// must begin where an escape does not, or the body left a backslash dangling.
void CheckStructure(const std::u16string& document) {
  const std::size_t trailer = document.size() - kSourceRtfTrailer.size();
  int depth = 0;
  bool trailerAtBoundary = false;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (i == trailer) trailerAtBoundary = true;
    const char16_t c = document[i];
    Require(c <= 0xFF, "character above 255 in the output");
    if (c == u'\\') {
      ++i;
    } else if (c == u'{') {
      ++depth;
    } else if (c == u'}') {
      --depth;
      Require(depth > 0 || i + 1 == document.size(), "document group closed before its end");
    }
  }
  Require(trailerAtBoundary, "trailer swallowed by an escape");
  Require(depth == 0, "unbalanced braces");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto format = static_cast<SourceFormat>(data[0] % 3);
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const char16_t c = char16_t(data[i] | (data[i + 1] << 8));
    if (c == 0) break;  // the text ends at its NUL
    text += c;
  }

  std::u16string document = u"previous";
  Require(FormatSourceRtf(text.c_str(), format, document), "reported failure");
  Require(document.starts_with(kSourceRtfHeader), "header missing");
  Require(document.ends_with(kSourceRtfTrailer), "trailer missing");
  Require(document.size() <= kSourceRtfHeader.size() + 10 * text.size() + 14, "capacity exceeded");
  CheckStructure(document);
  return 0;
}
