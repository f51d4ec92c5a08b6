// The notifier's status line for given error and log counts: its rich text, the line as it
// is displayed, and the clickable range (from the blank before the error count to the last
// character of the log count, both included).
#pragma once

#include <string>

struct NotifierStatusLine {
  // One count as the line shows it, from its first character.
  struct Count {
    long first = 0;
    std::u16string text;
  };
  std::string rtf;
  std::u16string text;
  long linkFirst = 0;
  long linkLast = 0;
  Count errors;
  Count logs;
  bool errorsMarked = false;  // the error count in red (there are errors), else blue
};

NotifierStatusLine MakeNotifierStatusLine(int errors, int logs, const std::u16string& version);

// Whether b is a with other count texts alone: the same version, the error count in the same
// colour.
bool DiffersOnlyInCounts(const NotifierStatusLine& a, const NotifierStatusLine& b);
