/*
 * Checks the conversions between GUIDs and their braced text, and the comparisons on GUIDs. One
 * sample constant, parsed at compile time, is the reference for the tests in both directions.
 * Formatting gives upper case, while parsing accepts either case but insists on the exact layout.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/base/winerror.h"
#include "platform/com/task_memory.h"
#include "platform/com/unknown.h"

namespace {

constexpr GUID kSample = ombrix::com::MakeGuid("{0123ABCD-4567-89ef-FEDC-BA9876543210}");

TEST(Guid, CompileTimeConstantHasTheFieldsOfItsText) {
  // The static_assert compiles only if the text was parsed at compile time.
  static_assert(kSample.Data1 == 0x0123ABCD);
  EXPECT_EQ(kSample.Data2, 0x4567);
  EXPECT_EQ(kSample.Data3, 0x89EF);
  // The last two groups, FEDC and BA9876543210, fill Data4 byte by byte in the order of the text.
  const BYTE expected[8] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kSample.Data4[i], expected[i]) << i;
}

TEST(Guid, IUnknownHasItsDocumentedId) {
  EXPECT_EQ(IID_IUnknown.Data1, 0u);
  EXPECT_EQ(IID_IUnknown.Data4[0], 0xC0);
  EXPECT_EQ(IID_IUnknown.Data4[7], 0x46);
  EXPECT_EQ(ombrix::com::GuidToString(IID_IUnknown), u"{00000000-0000-0000-C000-000000000046}");
}

TEST(Guid, StringFromGuid2WritesBracedUpperCase) {
  OLECHAR buffer[39];
  // The text has 32 digits, 4 hyphens and 2 braces, 38 characters, and the terminator makes 39.
  // The result counts the terminator too.
  ASSERT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::u16string(buffer), u"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  // A buffer of 38 has no room for the terminator, so the answer is 0.
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
}

TEST(Guid, StringFromClsidAllocatesTheText) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  // The text was allocated for the caller, who frees it with the task allocator.
  CoTaskMemFree(text);
}

TEST(Guid, RoundTripsThroughTheStringForms) {
  CLSID parsed{};
  ASSERT_EQ(CLSIDFromString(u"{0123abcd-4567-89EF-fedc-BA9876543210}", &parsed), S_OK);
  EXPECT_EQ(parsed, kSample);
  IID iid{};
  ASSERT_EQ(IIDFromString(ombrix::com::GuidToString(kSample).c_str(), &iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, kSample));
}

TEST(Guid, MalformedTextsAreRefused) {
  const char16_t* bad[] = {
      u"",
      u"0123ABCD-4567-89EF-FEDC-BA9876543210",     // no braces
      u"{0123ABCD-4567-89EF-FEDC-BA9876543210",    // one brace
      u"{0123ABCD-4567-89EF-FEDC-BA987654321}",    // short
      u"{0123ABCD-4567-89EF-FEDC-BA98765432100}",  // long
      u"{0123ABCD+4567-89EF-FEDC-BA9876543210}",   // wrong separator
      u"{0123ABCG-4567-89EF-FEDC-BA9876543210}",   // not hex
      u"(0123ABCD-4567-89EF-FEDC-BA9876543210)",
  };
  for (const char16_t* text : bad) {
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING) << std::string(text, text + std::u16string(text).size());
    IID iid{};
    EXPECT_EQ(IIDFromString(text, &iid), CO_E_CLASSSTRING);
  }
}

TEST(Guid, NullTextGivesTheNullGuid) {
  CLSID clsid = kSample;
  // A null pointer is not a malformed text: it succeeds. Starting from kSample shows that the null
  // GUID is really written.
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_NULL);
}

TEST(Guid, EqualityOrderAndHashSeeEveryField) {
  GUID other = kSample;
  // Flips the lowest bit of the last byte, 0x10 to 0x11, so a comparison that stopped early would
  // miss it.
  other.Data4[7] ^= 1;
  EXPECT_NE(other, kSample);
  EXPECT_TRUE(other < kSample || kSample < other);
  EXPECT_FALSE(kSample < kSample);
  // Four values go in, but kSample is there twice, which leaves three.
  std::unordered_set<GUID> set{kSample, other, IID_IUnknown, kSample};
  EXPECT_EQ(set.size(), 3u);
  EXPECT_TRUE(set.contains(other));
}

}  // namespace
