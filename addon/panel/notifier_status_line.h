// The notifier's status line for given error and log counts: its rich text, the line as it
// is displayed, and the clickable range (from the blank before the error count to the last
// character of the log count, both included).
#pragma once

#include <string>

struct NotifierStatusLine {
  std::string rtf;
  std::u16string text;
  long linkFirst = 0;
  long linkLast = 0;
};

NotifierStatusLine MakeNotifierStatusLine(int errors, int logs, const std::u16string& version);
