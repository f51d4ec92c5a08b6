#include "format/source_highlighter.h"

#include "format/source_highlighter_formatters.h"

namespace {

// The length of a NUL-terminated text, four characters to a test where it can.
std::size_t TextLength(const WCHAR* text) {
  const WCHAR* end = text;
  while (end[0] != 0 && end[1] != 0 && end[2] != 0 && end[3] != 0) end += 4;
  while (*end != 0) ++end;
  return std::size_t(end - text);
}

}  // namespace

bool FormatSourceRtf(const WCHAR* text, SourceFormat format, std::u16string& out) {
  using namespace source_highlighter;
  const std::u16string_view source(text, TextLength(text));
  // Room for the whole document and its terminating NUL; the body stops short of the trailer.
  const std::size_t capacity = kSourceRtfHeader.size() + 10 * source.size() + 15;
  out.assign(kSourceRtfHeader);
  {
    RtfOutput body(out, capacity - kSourceRtfTrailer.size() - 1);
    const WCHAR* in = source.data();
    const WCHAR* const end = in + source.size();
    switch (format) {
      case SourceFormat::Plain:
        FormatPlain(in, end, body);
        break;
      case SourceFormat::Html:
        FormatHtml(in, end, body);
        break;
      case SourceFormat::JavaScript:
        FormatJavaScript(in, end, body, false);
        break;
    }
  }
  out.append(kSourceRtfTrailer);
  return true;
}
