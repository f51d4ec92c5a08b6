// Syntax colouring of source text into one RTF document with a fixed colour table, for the
// rich-edit views of the panel. A pure function: no state survives a call.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

enum class SourceFormat : int {
  Plain = 0,
  Html = 1,  // a page: its SCRIPT blocks as JavaScript or VBScript, its STYLE blocks as CSS
  JavaScript = 2,
};

// The header every document starts with, its colour table included; it leaves the document's
// group open.
inline constexpr std::u16string_view kSourceRtfHeader =
    u"{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green255\\blue0;"
    u"\\red0\\green0\\blue255;\\red0\\green153\\blue0;\\red0\\green153\\blue153;\\red153\\green153\\blue153;"
    u"\\red175\\green0\\blue175;\\red196\\green72\\blue116;\\red109\\green109\\blue109;}";
// The end of every document, closing that group.
inline constexpr std::u16string_view kSourceRtfTrailer = u"\\par}";

// Replaces out with the document for text (NUL-terminated, possibly empty). The document holds
// at most kSourceRtfHeader.size() + 10 * length + 14 characters; a text whose colouring would
// be longer is cut there, still ending with the trailer. Always true.
bool FormatSourceRtf(const WCHAR* text, SourceFormat format, std::u16string& out);
