#include "addon/panel/notifier_status_line.h"

#include "platform/base/text_conversion.h"

namespace {

constexpr char kHeader[] =
    "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red153\\green153\\blue153;\\red0\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red255\\green0\\blue0;}";

std::string CountText(int count, const char* one, const char* many, const char* none) {
  if (count == 0) return none;
  if (count == 1) return one;
  return std::to_string(count) + many;
}

}  // namespace

NotifierStatusLine MakeNotifierStatusLine(int errors, int logs, const std::u16string& version) {
  const std::string versionText = ombrix::WideToAnsi(version);
  const std::string errorText = CountText(errors, "1 error", " errors", "No error");
  const std::string logText = CountText(logs, "1 log", " logs", "No log");

  NotifierStatusLine line;
  line.rtf = std::string(kHeader) + "\\cf2 Ombrix v" + versionText + ": {\\b\\ul " + (errors > 0 ? "\\cf5 " : "\\cf4 ") +
             errorText + "}{\\b \\cf1  / \\cf4\\ul " + logText + "} \\cf1 (click for details)\\par}";
  const std::string prefix = "Ombrix v" + versionText + ":";
  const std::string shown = prefix + " " + errorText + " / " + logText + " (click for details)";
  line.text = ombrix::AnsiToWide(shown);
  line.linkFirst = static_cast<long>(prefix.size());
  line.linkLast = static_cast<long>(prefix.size() + 1 + errorText.size() + 3 + logText.size() - 1);
  return line;
}
