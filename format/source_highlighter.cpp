/*
 * Turns NUL-terminated source text into one RTF document: a fixed header, a body written by the
 * formatter for the requested format, and a fixed trailer.
 */
#include "format/source_highlighter.h"

#include <string_view>

#include "format/source_highlighter_formatters.h"

bool FormatSourceRtf(const WCHAR* text, SourceFormat format, std::u16string& out) {
  using namespace source_highlighter;
  const std::u16string_view source(text);
  // Room for the whole document and its terminating NUL; the body stops short of the trailer.
  const std::size_t capacity = kSourceRtfHeader.size() + 10 * source.size() + 15;
  out.assign(kSourceRtfHeader);
  {
    // The enclosing block ends the body's life before the trailer is appended, since its
    // destructor cuts the string back to what was written.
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
