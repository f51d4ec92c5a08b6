/*
 * Turns an error record's position into label text and into a character range, treating negative
 * values as 0.
 */
#include "addon/panel/error_location.h"

#include <algorithm>

namespace {

std::u16string LineText(const CJSErrorInfo& record) {
  const std::string number = std::to_string(ErrorLineIndex(record) + 1);
  return u" (line " + std::u16string(number.begin(), number.end()) + u")";
}

}  // namespace

int ErrorLineIndex(const CJSErrorInfo& record) { return std::max(record.m_nLine, 0); }

std::u16string ErrorNodeText(const CJSErrorInfo& error) {
  return error.m_strDescription + LineText(error) + u" (" + error.m_strFileName + u")";
}

std::u16string FrameNodeText(const CJSErrorInfo& frame) { return frame.m_strFileName + LineText(frame); }

CharacterRange EmphasisRange(const CJSErrorInfo& record, int lineStart, int lineEnd) {
  // For a line from 100 to 120, column 15 and length 10 give 115 to 120. std::clamp needs
  // lineStart not to exceed lineEnd.
  const int start = std::clamp(lineStart + std::max(record.m_nColumn, 0), lineStart, lineEnd);
  const int end = std::clamp(start + std::max(record.m_nLength, 0), start, lineEnd);
  return {start, end};
}
