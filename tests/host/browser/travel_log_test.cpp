// The travel log walks the addresses a window showed: back and forward by any step, a new
// navigation drops what lay ahead, a replacement takes the current entry's place.
#include "host/browser/travel_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/text_conversion.h"

namespace {

using ombrix::host::HistoryStep;
using ombrix::host::TravelLog;

// Replays addresses into a TravelLog, each with the HistoryStep that led to it, then checks what
// the log reports around its current entry. A row of the first test starts from a fresh log, so
// rows do not affect one another, while the pages within a row build on those before. The second
// test fills one log beyond kMaxEntries to see the oldest entries go.
struct Shown {
  const char16_t* address;
  HistoryStep how;
};

struct Case {
  const char* name;
  std::vector<Shown> shown;
  int length;
  const char16_t* back;     // Target(-1), nullptr: none
  const char16_t* forward;  // Target(1)
};

// Turns an absent target into a text of its own, so a missing entry and an address compare and
// print alike.
std::string Text(const std::optional<std::u16string>& address) {
  return address ? ombrix::WideToUtf8(*address) : "(none)";
}

TEST(TravelLog, KeepsThePagesShownInOrder) {
  // In the row with d, Travel(-1) makes b current again and Add then drops c: the log is a, b, d,
  // with length 3, b behind and nothing ahead.
  const Case cases[] = {
      {"empty", {}, 0, nullptr, nullptr},
      {"one page", {{u"a", HistoryStep::Add()}}, 1, nullptr, nullptr},
      {"three pages", {{u"a", HistoryStep::Add()}, {u"b", HistoryStep::Add()}, {u"c", HistoryStep::Add()}}, 3, u"b",
       nullptr},
      {"back two",
       {{u"a", HistoryStep::Add()}, {u"b", HistoryStep::Add()}, {u"c", HistoryStep::Add()}, {u"a", HistoryStep::Travel(-2)}},
       3, nullptr, u"b"},
      {"a new page drops what lay ahead",
       {{u"a", HistoryStep::Add()}, {u"b", HistoryStep::Add()}, {u"c", HistoryStep::Add()}, {u"b", HistoryStep::Travel(-1)},
        {u"d", HistoryStep::Add()}},
       3, u"b", nullptr},
      {"the same address again adds nothing", {{u"a", HistoryStep::Add()}, {u"a", HistoryStep::Add()}}, 1, nullptr, nullptr},
      {"replace takes the entry's place",
       {{u"a", HistoryStep::Add()}, {u"b", HistoryStep::Add()}, {u"c", HistoryStep::Replace()}}, 2, u"a", nullptr},
      {"replace in an empty log adds", {{u"a", HistoryStep::Replace()}}, 1, nullptr, nullptr},
      {"a travel past the end adds the page",
       {{u"a", HistoryStep::Add()}, {u"b", HistoryStep::Travel(5)}}, 2, u"a", nullptr},
      {"a redirected travel keeps the address it reached",
       {{u"a", HistoryStep::Add()}, {u"b", HistoryStep::Add()}, {u"a2", HistoryStep::Travel(-1)}}, 2, nullptr, u"b"},
  };
  for (const Case& test : cases) {
    TravelLog log;
    for (const Shown& shown : test.shown) log.Shown(shown.address, shown.how);
    EXPECT_EQ(log.length(), test.length) << test.name;
    EXPECT_EQ(Text(log.Target(-1)), test.back ? ombrix::WideToUtf8(test.back) : "(none)") << test.name;
    EXPECT_EQ(Text(log.Target(1)), test.forward ? ombrix::WideToUtf8(test.forward) : "(none)") << test.name;
    EXPECT_EQ(log.CanGoBack(), test.back != nullptr) << test.name;
    EXPECT_EQ(log.CanGoForward(), test.forward != nullptr) << test.name;
  }
}

TEST(TravelLog, KeepsOnlyTheMostRecentEntries) {
  TravelLog log;
  const int shown = static_cast<int>(TravelLog::kMaxEntries) + 20;
  for (int i = 0; i < shown; ++i) log.Shown(ombrix::Utf8ToWide("page" + std::to_string(i)), HistoryStep::Add());
  EXPECT_EQ(log.length(), static_cast<int>(TravelLog::kMaxEntries));
  // With N for kMaxEntries, page0 to page19 are gone and the last page shown is current. N - 1
  // steps back reach page20, the oldest one kept; N steps back reach nothing.
  EXPECT_EQ(Text(log.Target(1 - static_cast<int>(TravelLog::kMaxEntries))), "page20");
  EXPECT_EQ(Text(log.Target(-static_cast<int>(TravelLog::kMaxEntries))), "(none)");
  EXPECT_EQ(Text(log.Target(-1)), "page" + std::to_string(shown - 2));
}

}  // namespace
