// How the error tree names an error or a stack frame and where the source view marks it. The
// records' lines and columns are zero-based, as the debugging interfaces report them, for
// syntax and run-time errors alike: the line shown is the recorded one, its failing part
// emphasised.
#pragma once

#include <string>

#include "addon/console/js_error_info.h"

// The zero-based index of the record's line in its document.
int ErrorLineIndex(const CJSErrorInfo& record);
// "description (line N) (file)" for an error's node, N counted from 1.
std::u16string ErrorNodeText(const CJSErrorInfo& error);
// "file (line N)" for a stack frame's node.
std::u16string FrameNodeText(const CJSErrorInfo& frame);

struct CharacterRange {
  int start = 0;
  int end = 0;
};
// The failing part of the record's line, for a line running from lineStart to lineEnd (the
// start of the next line, or the text's end): the recorded column and length, kept inside
// the line.
CharacterRange EmphasisRange(const CJSErrorInfo& record, int lineStart, int lineEnd);
