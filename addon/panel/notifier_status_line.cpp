/*
 * Builds the status line twice from the same count texts, once as RTF and once as the plain text
 * it displays. The link range and the count positions are computed from the plain text, so both
 * forms have to show the same characters in the same order.
 */
#include "addon/panel/notifier_status_line.h"

#include <initializer_list>
#include <string_view>

#include "platform/base/text_conversion.h"

namespace {

// The empty entry before the first semicolon is colour 0, so \cf1 is black, \cf2 grey, \cf4 blue
// and \cf5 red.
constexpr char kHeader[] =
    "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red153\\green153\\blue153;\\red0\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red255\\green0\\blue0;}";

std::string CountText(int count, const char* one, const char* many, const char* none) {
  if (count == 0) return none;
  if (count == 1) return one;
  return std::to_string(count) + many;
}

// One allocation for the whole text: the line is made again for every console entry.
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace

NotifierStatusLine MakeNotifierStatusLine(int errors, int logs, const std::u16string& version) {
  const std::string versionText = ombrix::WideToAnsi(version);
  const std::string errorText = CountText(errors, "1 error", " errors", "No error");
  const std::string logText = CountText(logs, "1 log", " logs", "No log");

  NotifierStatusLine line;
  // The blank that ends a control word is not displayed, which is why "\\cf1  / " has two blanks
  // to show one before the slash.
  line.rtf = Joined({kHeader, "\\cf2 Ombrix v", versionText, ": {\\b\\ul ", errors > 0 ? "\\cf5 " : "\\cf4 ", errorText,
                     "}{\\b \\cf1  / \\cf4\\ul ", logText, "} \\cf1 (click for details)\\par}"});
  const std::string prefix = Joined({"Ombrix v", versionText, ":"});
  const std::string shown = Joined({prefix, " ", errorText, " / ", logText, " (click for details)"});
  line.text = ombrix::AnsiToWide(shown);
  line.linkFirst = static_cast<long>(prefix.size());
  // With version 1.2, "2 errors" and "1 log", the prefix has 12 characters: the link runs from 12
  // to 12 + 1 + 8 + 3 + 5 - 1 = 28, the errors start at 13 and the logs at 24.
  line.linkLast = static_cast<long>(prefix.size() + 1 + errorText.size() + 3 + logText.size() - 1);
  line.errors = {line.linkFirst + 1, ombrix::AnsiToWide(errorText)};
  line.logs = {line.linkLast + 1 - static_cast<long>(logText.size()), ombrix::AnsiToWide(logText)};
  line.errorsMarked = errors > 0;
  return line;
}

bool DiffersOnlyInCounts(const NotifierStatusLine& a, const NotifierStatusLine& b) {
  // The text before the error count holds the version; the colour is compared separately because
  // the plain text does not carry it.
  return a.errorsMarked == b.errorsMarked &&
         a.text.compare(0, static_cast<std::size_t>(a.errors.first), b.text, 0, static_cast<std::size_t>(b.errors.first)) == 0;
}
