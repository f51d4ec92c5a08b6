// Compares what was seen with a table of expected entries, each of which may be marked
// `optional`: an optional entry that is missing is skipped, so a message that may or may not
// come neither breaks nor hides the rest of a sequence.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <vector>

namespace ombrix::test {

template <typename Entry>
void PrintSequence(std::ostream& out, const char* title, const std::vector<Entry>& entries) {
  out << "\n  " << title << ":";
  for (const Entry& entry : entries) out << " " << entry << (entry.optional ? "?" : "");
}

// Entries compare with `seen == expected` (the expectation's own operator decides what counts).
template <typename Entry>
testing::AssertionResult SequenceMatches(const std::vector<Entry>& seen, const std::vector<Entry>& expected) {
  std::size_t at = 0;
  std::size_t wanted = 0;
  while (wanted < expected.size()) {
    if (at < seen.size() && seen[at] == expected[wanted]) {
      ++at;
      ++wanted;
    } else if (expected[wanted].optional) {
      ++wanted;
    } else {
      break;
    }
  }
  if (wanted == expected.size() && at == seen.size()) return testing::AssertionSuccess();
  std::ostringstream report;
  report << "sequences differ at entry " << at << " seen, " << wanted << " expected";
  PrintSequence(report, "seen", seen);
  PrintSequence(report, "expected", expected);
  return testing::AssertionFailure() << report.str();
}

}  // namespace ombrix::test
