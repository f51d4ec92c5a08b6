// The formatters of the highlighter, one state machine per language. Each reads from in up to
// end (advancing in as it consumes characters; end points at a NUL, which lookahead relies on)
// and writes the body into out. When out reaches its limit a formatter stops and sets in to
// end, so every formatter around it stops too.
//
// Nested in a page, the script and style formatters return at their closing tag with in left
// on its "<", for the page formatter to go on there.
#pragma once

#include <string_view>

#include "addon/format/source_highlighter_output.h"
#include "addon/format/source_highlighter_text.h"
#include "platform/base/types.h"

namespace source_highlighter {

// Ends the step that began at step; at the limit nothing more of the input is formatted.
inline void EndStep(const WCHAR*& in, const WCHAR* end, RtfOutput& out, WCHAR* step) {
  if (!out.Commit(step)) in = end;
}

// Whether the closing tag of a nested block (such as "</SCRIPT>", any case) stands at in, with
// room left for its length before the limit.
inline bool AtClosingTag(const WCHAR* in, const RtfOutput& out, std::u16string_view tag) {
  return out.Room() >= std::ptrdiff_t(tag.size()) && StartsWithNoCase(in, tag);
}

void FormatPlain(const WCHAR*& in, const WCHAR* end, RtfOutput& out);
void FormatHtml(const WCHAR*& in, const WCHAR* end, RtfOutput& out);
void FormatJavaScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested);
void FormatVbScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested);
void FormatCss(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested);

}  // namespace source_highlighter
