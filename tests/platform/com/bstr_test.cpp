/*
 * Checks the memory layout and length rules of BSTR strings. The pointer leads to the text, the
 * byte length sits in the four bytes before it, and a NUL follows, so lengths come from the prefix
 * and not from a search.
 */
#include "platform/com/bstr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads the prefix apart from the length functions; `string` must not be null.
DWORD PrefixOf(BSTR string) {
  DWORD prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(string) - sizeof(DWORD), sizeof(prefix));
  return prefix;
}

TEST(Bstr, CarriesItsByteLengthBeforeTheTextAndANulAfterIt) {
  BSTR text = SysAllocString(u"abc");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(PrefixOf(text), 6u);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(SysStringByteLen(text), 6u);
  EXPECT_EQ(text[3], u'\0');
  EXPECT_EQ(std::u16string(text), u"abc");
  SysFreeString(text);
}

TEST(Bstr, LengthCountsEmbeddedNuls) {
  // Holds a, NUL, b, NUL and the literal's own closing NUL; a length of 4 takes in both written
  // NULs.
  const char16_t source[] = u"a\0b\0";
  BSTR text = SysAllocStringLen(source, 4);
  EXPECT_EQ(SysStringLen(text), 4u);
  EXPECT_EQ(std::u16string(text, SysStringLen(text)), std::u16string(source, 4));
  EXPECT_EQ(text[4], u'\0');
  SysFreeString(text);
}

TEST(Bstr, NullStringIsEmpty) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, LengthWithoutSourceIsZeroFilled) {
  BSTR text = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), 5u);
  // Index 5 is the NUL after the five characters.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(text[i], 0) << i;
  SysFreeString(text);
  BSTR empty = SysAllocStringLen(u"ignored", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
}

TEST(Bstr, OddByteLengthKeepsItsBytes) {
  BSTR bytes = SysAllocStringByteLen("xyz", 3);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  // 3 / 2 gives 1 whole character; the odd byte is kept but not counted.
  EXPECT_EQ(SysStringLen(bytes), 1u);
  EXPECT_EQ(std::memcmp(bytes, "xyz", 4), 0) << "the bytes and a NUL";
  SysFreeString(bytes);
}

TEST(Bstr, ReallocationMayReadTheOldText) {
  BSTR text = SysAllocString(u"hello world");
  // The source is the tail of the string being replaced, so it must be copied before the old block
  // is freed.
  ASSERT_TRUE(SysReAllocString(&text, text + 6));
  EXPECT_EQ(std::u16string(text), u"world");
  EXPECT_EQ(SysStringLen(text), 5u);
  ASSERT_TRUE(SysReAllocStringLen(&text, text, 2));
  EXPECT_EQ(std::u16string(text), u"wo");
  ASSERT_TRUE(SysReAllocString(&text, nullptr));
  EXPECT_EQ(SysStringLen(text), 0u);
  SysFreeString(text);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

}  // namespace
