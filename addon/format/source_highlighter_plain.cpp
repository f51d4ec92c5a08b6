/*
 * Writes text as RTF without colour switches, alternating bulk copies of ordinary runs with single
 * steps for the characters between.
 */
#include "addon/format/source_highlighter_formatters.h"

namespace source_highlighter {

namespace {

constexpr PlainSet kPlain = PlainSet::AllBut(u"\r\n\\{}");

}  // namespace

void FormatPlain(const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  while (true) {
    out.CopyPlain<kPlain>(in, end);
    if (in == end) break;
    WCHAR* const step = out.Position();
    switch (const WCHAR c = *in) {
      case u'\n':
        out.Put(kLineBreak);
        break;
      // Dropped, so CR LF makes one line break.
      case u'\r':
        break;
      case u'\\':
      case u'{':
      case u'}':
        EmitEscaped(out, c);
        break;
      // Besides null and code units above 255, this takes an ordinary character where CopyPlain
      // stopped at the mark.
      default:
        EmitRtfChar(out, c);
    }
    ++in;
    EndStep(in, end, out, step);
  }
}

}  // namespace source_highlighter
