// The console view's pieces of rich text: each a complete small document with the view's own
// colour table, appended at the end of the transcript. Texts from pages and evaluations are
// escaped, so that backslashes, braces and characters outside the ANSI code page show as
// typed.
#pragma once

#include <string>

// The header every piece begins with; it opens the document group that each piece closes.
extern const char16_t kConsoleRtfHeader[];

// "\par" when the view already holds text (length above 0), else nothing.
std::u16string ConsoleSeparator(int viewLength);
// The text as rich-text characters: "\\", "\{", "\}", a line feed as "\par ", carriage
// returns dropped, code units above 255 as "\uN?".
std::u16string EscapeConsoleText(const std::u16string& text);
// In [n]= with the input, Out[n]= with the result (both escaped here).
std::u16string EvaluationPairRtf(int viewLength, int number, const std::u16string& expression,
                                 const std::u16string& result);
// The blue Console [n]= line of an entry.
std::u16string ConsoleHeadingRtf(int viewLength, int number);
// The text of an entry of a level other than 9, after its icon, with the level's prefix.
std::u16string ConsoleBodyRtf(int level, const std::u16string& text);
// The icon bitmap of a level (the info icon for a level outside 1..9).
unsigned ConsoleLevelIcon(int level);
