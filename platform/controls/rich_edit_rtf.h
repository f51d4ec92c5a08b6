// Reads rich text: groups, the colour table, character formatting (\cf, \cb, \highlight, \b,
// \i, \ul, \ulnone, \plain), \par, \line, \tab, \uN with its fallback (\ucN), \'hh in
// Windows-1252 and the escaped \{ \} \\. Unknown control words are skipped, and so are the
// groups of the font table, style sheet, information and ignorable destinations. Reading
// stops where the outermost group closes; unbalanced input ends where the input does.
#pragma once

#include <string_view>

#include "platform/controls/rich_edit_document.h"

namespace ombrix::controls::rich {

// Whether text is to be read as rich text (it begins with "{\rtf").
bool IsRichText(std::u16string_view text);

// Reads RTF; base is the format that plain text and \plain stand for. Units above 0xFF are
// taken as the characters they are.
RichText ReadRtf(std::u16string_view rtf, const CharFormat& base);

// Plain text in one format; "\r\n" and "\n" become paragraph marks.
RichText PlainText(std::u16string_view text, const CharFormat& format);

}  // namespace ombrix::controls::rich
