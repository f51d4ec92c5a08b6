/*
 * Tests conversion between UTF-16 and bytes in Windows-1252 or UTF-8, through the Windows-style
 * calls and the shorter ombrix functions. The two helpers first call without a buffer to learn the
 * size and then again to fill a string of exactly that size. Failures are tested on the direct
 * calls, which return 0 and leave the reason in the last error; it is set to 0 beforehand so that
 * an old value cannot pass for the new one.
 */
#include "platform/base/text_conversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

// The length is passed explicitly, so the result has no terminator of its own. A size of 0 means
// failure or empty input; the second call is then skipped and the result is an empty string.
std::u16string ToWide(UINT codePage, const std::string& text, DWORD flags = 0) {
  const int size = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(size), u'\0');
  if (size > 0) MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// The usedDefault pointer goes to both calls, so it must stay null for UTF-8, which refuses it.
std::string ToBytes(UINT codePage, const std::u16string& wide, BOOL* usedDefault = nullptr) {
  const int size = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                       nullptr, usedDefault);
  std::string text(static_cast<std::size_t>(size), '\0');
  if (size > 0)
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr,
                        usedDefault);
  return text;
}

TEST(Windows1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::u16string wide = ToWide(CP_ACP, all);
  ASSERT_EQ(wide.size(), all.size());
  // Starts as TRUE, so the check below passes only if the conversion really wrote FALSE.
  BOOL usedDefault = TRUE;
  EXPECT_EQ(ToBytes(CP_ACP, wide, &usedDefault), all);
  EXPECT_FALSE(usedDefault);
}

TEST(Windows1252, HighControlRangeMapsToItsCharacters) {
  // Between 0x80 and 0x9F, Windows-1252 departs from Latin-1: 0x80 is the euro sign, U+20AC. Bytes
  // without a character, such as 0x81, map to the control code of the same value, without which
  // the round trip of every byte would fail. From 0xA0 up, byte and code point are equal.
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x8D, 0x008D},
               {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
               {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(CP_ACP, std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.unit)) << int(c.byte);
    // Naming the code page by number must give the same result as CP_ACP.
    EXPECT_EQ(ToWide(1252, std::string(1, static_cast<char>(c.byte))), std::u16string(1, c.unit));
  }
}

TEST(Windows1252, UnmappableTextBecomesTheDefaultCharacter) {
  BOOL usedDefault = FALSE;
  // U+1F600 takes two UTF-16 units but must become one question mark, so a surrogate pair is
  // replaced as a single character.
  EXPECT_EQ(ToBytes(CP_ACP, u"a\u0100b\U0001F600c", &usedDefault), "a?b?c");
  EXPECT_TRUE(usedDefault);
  char out[4] = {};
  const char star = '*';
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"\u4E00", 1, out, sizeof out, &star, nullptr), 1);
  EXPECT_EQ(out[0], '*');
  // The byte literal is split because "\x801" would be read as one long hex escape.
  EXPECT_EQ(ombrix::WideToAnsi(u"\u20AC1"), "\x80" "1");
  EXPECT_EQ(ombrix::AnsiToWide("\x93q\x94"), u"\u201Cq\u201D");
}

TEST(Utf8, RoundTripsAllPlanes) {
  // The first four characters take 1, 2, 3 and 4 bytes in UTF-8, and the fourth is a surrogate
  // pair in UTF-16.
  const std::u16string wide = u"A\u00E9\u20AC\U0001F600z";
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  EXPECT_EQ(ToBytes(CP_UTF8, wide), utf8);
  EXPECT_EQ(ToWide(CP_UTF8, utf8), wide);
  EXPECT_EQ(ombrix::WideToUtf8(wide), utf8);
  EXPECT_EQ(ombrix::Utf8ToWide(utf8), wide);
}

TEST(Utf8, InvalidSequencesBecomeReplacementsOrFailOnRequest) {
  const struct {
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"a\xFF" "b", u"a\uFFFDb"},            // never a lead byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE2\x82", u"\uFFFD"},               // truncated: one replacement for the maximal prefix
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide);
    SetLastError(0);
    // With the strict flag, the same bytes must fail even when only the size is asked for.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                  nullptr, 0),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  }
}

TEST(Utf8, LoneSurrogateBecomesReplacementOrFailsOnRequest) {
  const char16_t lone[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(ToBytes(CP_UTF8, std::u16string(lone, 3)), "a\xEF\xBF\xBD" "b");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(Conversion, NulTerminatedInputCountsTheTerminator) {
  // A length of -1 reads up to the NUL and converts it as well, so "abc" counts as 4.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
  // The x filling makes a missing terminator visible.
  WCHAR wide[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 4), 4);
  EXPECT_EQ(std::u16string(wide), u"abc");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  char text[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", -1, text, 4, nullptr, nullptr), 4);
  EXPECT_STREQ(text, "abc");
}

TEST(Conversion, ShortBufferFails) {
  WCHAR wide[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char text[3];
  SetLastError(0);
  // The euro sign needs 3 bytes in UTF-8, and the call is told of only 2, although the array has
  // 3.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", 1, text, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(Conversion, RefusesBadArguments) {
  WCHAR wide[4];
  char text[4];
  BOOL used = FALSE;
  const char mark = '?';
  // Each row pairs a call that must be refused with the error it should leave. The calls are
  // stored as lambdas so that the loop can clear the last error just before each one runs.
  const struct {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"no input", [&] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 3, wide, 4); }, ERROR_INVALID_PARAMETER},
      {"empty input", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 0, wide, 4); }, ERROR_INVALID_PARAMETER},
      {"no output", [&] { return MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 4); }, ERROR_INVALID_PARAMETER},
      {"code page", [&] { return MultiByteToWideChar(437, 0, "abc", 3, wide, 4); }, ERROR_INVALID_PARAMETER},
      {"utf-8 flags", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "abc", 3, wide, 4); },
       ERROR_INVALID_FLAGS},
      {"utf-8 default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, text, 4, &mark, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"utf-8 used default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, text, 4, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"utf-8 best fit",
       [&] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"abc", 3, text, 4, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"ansi strict",
       [&] { return WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, u"abc", 3, text, 4, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"negative length", [&] { return WideCharToMultiByte(CP_ACP, 0, u"abc", -2, text, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

}  // namespace
