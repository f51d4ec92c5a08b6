#include "platform/base/text_case.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/text_conversion.h"

namespace {

struct CaseCompare {
  std::u16string text;
  std::u16string other;
  bool equal;
  bool startsWith;  // text begins with other
};

const CaseCompare kComparisons[] = {
    {u"JavaScript:void(0)", u"javascript:", false, true},
    {u"javascript", u"JAVASCRIPT", true, true},
    {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true, true},   // Latin-1 letters fold too
    {u"\u00d7", u"\u00f7", false, false},                // the multiplication and division signs do not
    {u"\u0130", u"i", false, false},                     // nor letters beyond Latin-1
    {u"java", u"javascript:", false, false},             // shorter than the prefix
    {u"", u"", true, true},
    {u"a[", u"A{", false, false},                        // only letters fold
};

TEST(TextCase, ComparesLettersOfAsciiAndLatin1WithoutTheirCase) {
  for (const auto& c : kComparisons) {
    SCOPED_TRACE(ombrix::WideToUtf8(c.text) + " / " + ombrix::WideToUtf8(c.other));
    EXPECT_EQ(ombrix::EqualsIgnoringCase(c.text, c.other), c.equal);
    EXPECT_EQ(ombrix::StartsWithIgnoringCase(c.text, c.other), c.startsWith);
  }
}

}  // namespace
