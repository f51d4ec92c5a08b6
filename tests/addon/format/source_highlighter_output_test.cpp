#include "addon/format/source_highlighter_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "addon/format/source_highlighter_formatters.h"
#include "tests/addon/format/source_highlighter_body.h"

namespace source_highlighter {
namespace {

TEST(RtfOutput, StepPastTheLimitIsTakenBack) {
  std::u16string document = u"head";
  {
    RtfOutput out(document, 10);
    WCHAR* step = out.Position();
    out.Put(u"abc");
    EXPECT_TRUE(out.Commit(step));
    step = out.Position();
    out.Put(u"defg");
    EXPECT_FALSE(out.Commit(step));
    EXPECT_EQ(out.Room(), 0);
    step = out.Position();
    out.Put(u'h');
    EXPECT_FALSE(out.Commit(step));
  }
  EXPECT_EQ(document, u"headabc");
}

TEST(RtfOutput, StepReachingTheLimitIsKept) {
  std::u16string document;
  {
    RtfOutput out(document, 4);
    WCHAR* const step = out.Position();
    out.Put(u"abcd");
    EXPECT_FALSE(out.Commit(step));
  }
  EXPECT_EQ(document, u"abcd");
}

using Formatter = void (*)(const WCHAR*&, const WCHAR*, RtfOutput&);

void FormatScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out) { FormatJavaScript(in, end, out, false); }

struct LimitCase {
  const char* name;
  Formatter format;
  std::u16string_view text;
};

class BodyLimit : public testing::TestWithParam<LimitCase> {};

std::u16string Format(const LimitCase& c, std::size_t limit) {
  const std::u16string source(c.text);
  std::u16string body;
  {
    RtfOutput out(body, limit);
    const WCHAR* in = source.c_str();
    c.format(in, in + source.size(), out);
  }
  return body;
}

// Under every limit the body is the whole body cut after one of its steps: never longer than
// the limit and never short of it by more than one step. Close to the limit a closing tag is
// no longer recognised (it needs room for its length), so the last few characters may differ.
TEST_P(BodyLimit, CutsAtAStepBoundary) {
  constexpr std::size_t kClosingTagRoom = 9;
  const std::u16string whole = Format(GetParam(), 1000);
  for (std::size_t limit = 1; limit <= whole.size() + 1; ++limit) {
    const std::u16string cut = Format(GetParam(), limit);
    ASSERT_LE(cut.size(), limit);
    const std::size_t same = std::min(cut.size(), limit > kClosingTagRoom ? limit - kClosingTagRoom : 0);
    ASSERT_EQ(cut.substr(0, same), whole.substr(0, same)) << "limit " << limit;
    if (limit <= whole.size()) {
      ASSERT_GE(cut.size() + RtfOutput::kMaxStepLength, limit) << "limit " << limit;
    } else {
      ASSERT_EQ(cut, whole);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formatters, BodyLimit,
    testing::Values(LimitCase{"Plain", FormatPlain, u"a{\u4E2D\nb}"},
                    LimitCase{"JavaScript", FormatScript, u"if (a) /* c */ x = '\u4E2D\\'' // d\n"},
                    LimitCase{"Page", FormatHtml, u"<p a=\"b\"><style>a{b:c;d:e}</style><script>if(x){}</script>"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace source_highlighter
