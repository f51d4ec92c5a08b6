/*
 * Feeds base and relative addresses to InternetCombineUrlW and compares the joined address and its
 * reported length. A table of cases drives one parameterized test through dot segments, queries,
 * fragments, other schemes, file addresses and the encoding flags. Two further tests cover the
 * failures: a buffer too small for the result, and input that cannot give an absolute address.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/wininet.h"

namespace {

// One row of the table: the two inputs, the ICU_ flags that govern escaping and dot segments, and
// the exact address that must come out.
struct CombineCase {
  const char16_t* base;
  const char16_t* relative;
  DWORD flags;
  const char16_t* expected;
};

// GoogleTest finds this overload through the argument's type and uses it to describe a row,
// instead of dumping the struct's bytes.
void PrintTo(const CombineCase& c, std::ostream* out) {
  *out << ombrix::WideToUtf8(c.base) << " + " << ombrix::WideToUtf8(c.relative);
}

class CombineUrlTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineUrlTest, ResolvesLikeABrowser) {
  const CombineCase& c = GetParam();
  WCHAR buffer[INTERNET_MAX_URL_LENGTH];
  // Goes in as the buffer's capacity in characters and comes back as the length of the result
  // without its terminator.
  DWORD length = INTERNET_MAX_URL_LENGTH;
  ASSERT_TRUE(InternetCombineUrlW(c.base, c.relative, buffer, &length, c.flags));
  EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected));
  EXPECT_EQ(length, std::u16string(c.expected).size());
}

// Dot segments climb from the base's folder: for "../../g", dropping "d;p?q" leaves /b/c/, two
// steps up reach the root, and the result is /g. Further ".." segments stay at the root. With
// flags 0 a space becomes %20 and U+00E9 becomes its UTF-8 bytes, %C3%A9; ICU_NO_ENCODE leaves the
// space as it is, and ICU_NO_META leaves the dots in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombineUrlTest,
    ::testing::Values(
        CombineCase{u"http://a/b/c/d;p?q", u"g", ICU_NO_ENCODE, u"http://a/b/c/g"},
        CombineCase{u"http://a/b/c/d;p?q", u"./g", ICU_NO_ENCODE, u"http://a/b/c/g"},
        CombineCase{u"http://a/b/c/d;p?q", u"g/", ICU_NO_ENCODE, u"http://a/b/c/g/"},
        CombineCase{u"http://a/b/c/d;p?q", u"/g", ICU_NO_ENCODE, u"http://a/g"},
        CombineCase{u"http://a/b/c/d;p?q", u"//g", ICU_NO_ENCODE, u"http://g"},
        CombineCase{u"http://a/b/c/d;p?q", u"?y", ICU_NO_ENCODE, u"http://a/b/c/d;p?y"},
        CombineCase{u"http://a/b/c/d;p?q", u"#s", ICU_NO_ENCODE, u"http://a/b/c/d;p?q#s"},
        CombineCase{u"http://a/b/c/d;p?q", u"", ICU_NO_ENCODE, u"http://a/b/c/d;p?q"},
        CombineCase{u"http://a/b/c/d;p?q", u"..", ICU_NO_ENCODE, u"http://a/b/"},
        CombineCase{u"http://a/b/c/d;p?q", u"../../g", ICU_NO_ENCODE, u"http://a/g"},
        CombineCase{u"http://a/b/c/d;p?q", u"../../../../g", ICU_NO_ENCODE, u"http://a/g"},
        CombineCase{u"http://a/b/c/d;p?q", u"https://other/x.js", ICU_NO_ENCODE, u"https://other/x.js"},
        CombineCase{u"http://a/b/c/d", u"http:g", ICU_NO_ENCODE, u"http://a/b/c/g"},
        CombineCase{u"http://host", u"x.js", ICU_NO_ENCODE, u"http://host/x.js"},
        CombineCase{u"file:///tmp/pages/index.html", u"scripts/a.js", ICU_NO_ENCODE, u"file:///tmp/pages/scripts/a.js"},
        CombineCase{u"file:///tmp/pages/index.html", u"../up.js", ICU_NO_ENCODE, u"file:///tmp/up.js"},
        CombineCase{u"http://a/b/", u"my file.js", ICU_NO_ENCODE, u"http://a/b/my file.js"},
        CombineCase{u"http://a/b/", u"my file.js", 0, u"http://a/b/my%20file.js"},
        CombineCase{u"http://a/b/", u"caf\u00e9.js", 0, u"http://a/b/caf%C3%A9.js"},
        CombineCase{u"http://a/b/", u"my%20file.js", ICU_DECODE | ICU_NO_ENCODE, u"http://a/b/my file.js"},
        CombineCase{u"http://a/b/", u"./c/../d.js", ICU_NO_META | ICU_NO_ENCODE, u"http://a/b/./c/../d.js"}));

// On this failure the length counts the terminator, unlike on success: the address has 15
// characters, so 16 is reported.
TEST(CombineUrl, ShortBufferReportsTheSizeNeeded) {
  WCHAR buffer[4];
  DWORD length = 4;
  // Clears any earlier error, so the code checked below must come from this call.
  SetLastError(0);
  EXPECT_FALSE(InternetCombineUrlW(u"http://a/b/", u"c.js", buffer, &length, ICU_NO_ENCODE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(length, std::u16string(u"http://a/b/c.js").size() + 1);
}

// With no scheme on either side there is nothing to resolve against, which is reported as an
// invalid address; a null base is a parameter error instead.
TEST(CombineUrl, NoSchemeAnywhereFails) {
  WCHAR buffer[64];
  DWORD length = 64;
  EXPECT_FALSE(InternetCombineUrlW(u"relative/base", u"x.js", buffer, &length, ICU_NO_ENCODE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_URL));
  EXPECT_FALSE(InternetCombineUrlW(nullptr, u"x.js", buffer, &length, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
