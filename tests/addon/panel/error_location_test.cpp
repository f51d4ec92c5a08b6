/*
 * Checks how a recorded script error turns into what the panel shows: a zero-based line index,
 * node texts that count from one, and a character range to emphasise. Each test fills a bare
 * CJSErrorInfo through Record and hands it to the free functions, so no window is needed.
 */
#include "addon/panel/error_location.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<CJSErrorInfo> Record(int kind, int line, int column = 0, int length = 0) {
  auto record = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{kind});
  record->m_nLine = line;
  record->m_nColumn = column;
  record->m_nLength = length;
  return record;
}

TEST(ErrorLocation, TheRecordedZeroBasedLineIsShownForEveryKind) {
  const struct {
    int kind, line, index;
  } cases[] = {
      {KindSyntaxError, 0, 0}, {KindSyntaxError, 1, 1}, {KindSyntaxError, 7, 7},
      {KindRuntimeError, 0, 0}, {KindRuntimeError, 7, 7}, {KindRuntimeError, -3, 0},
  };
  // Both kinds share one rule, the recorded line passed through unchanged, and a negative line
  // such as -3 comes out as 0, never as a negative index.
  for (const auto& c : cases) EXPECT_EQ(ErrorLineIndex(*Record(c.kind, c.line)), c.index) << c.kind << " " << c.line;
}

TEST(ErrorLocation, NodeTextsCountLinesFromOne) {
  auto error = Record(KindRuntimeError, 6);
  error->m_strDescription = u"TypeError: x is undefined";
  error->m_strFileName = u"app.js";
  EXPECT_EQ(ErrorNodeText(*error), u"TypeError: x is undefined (line 7) (app.js)");
  EXPECT_EQ(FrameNodeText(*error), u"app.js (line 7)");
  auto syntax = Record(KindSyntaxError, 0);
  syntax->m_strDescription = u"Syntax error";
  syntax->m_strFileName = u"page.html";
  EXPECT_EQ(ErrorNodeText(*syntax), u"Syntax error (line 1) (page.html)");
}

TEST(ErrorLocation, EmphasisIsTheFailingPartKeptInsideTheLine) {
  const struct {
    int kind, column, length, lineStart, lineEnd, start, end;
  } cases[] = {
      {KindRuntimeError, 4, 3, 10, 30, 14, 17},   // the recorded part
      {KindSyntaxError, 4, 3, 10, 30, 14, 17},    // syntax errors alike
      {KindRuntimeError, 0, 20, 10, 30, 10, 30},  // the whole line, as the host reports it
      {KindRuntimeError, 15, 50, 10, 30, 25, 30}, // running past the line: cut at its end
      {KindRuntimeError, 40, 2, 10, 30, 30, 30},  // beyond the line: empty at its end
      {KindSyntaxError, -2, -1, 10, 30, 10, 10},  // nonsense values read as nothing
  };
  for (const auto& c : cases) {
    const CharacterRange range = EmphasisRange(*Record(c.kind, 1, c.column, c.length), c.lineStart, c.lineEnd);
    EXPECT_EQ(range.start, c.start) << c.column << "+" << c.length;
    EXPECT_EQ(range.end, c.end) << c.column << "+" << c.length;
  }
}

}  // namespace
