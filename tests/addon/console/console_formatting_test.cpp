/*
 * Checks how console values become text: single VARIANTs through ValueToText and the script's
 * argument array through FormatArguments, where no text (nullopt) and empty text are different
 * results.
 */
#include "addon/console/console_formatting.h"

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "tests/support/script_arguments.h"

namespace {

using namespace ombrix::test;

// Undefined gives an empty text, while Null and a value that cannot be converted give none. 1.0 /
// 3.0 comes out with 15 digits.
TEST(ValueToText, UsesTheAutomationTextForms) {
  const struct {
    ScriptValue value;
    std::optional<std::u16string> text;
  } cases[] = {
      {std::u16string(u"as is"), u"as is"},
      {Undefined{}, u""},
      {true, u"True"},
      {false, u"False"},
      {42, u"42"},
      {2.5, u"2.5"},
      {1.0 / 3.0, u"0.333333333333333"},
      {Null{}, std::nullopt},
      {Unconvertible{}, std::nullopt},
  };
  for (const auto& c : cases) {
    VARIANT v = ToVariant(c.value);
    EXPECT_EQ(ValueToText(v), c.text);
    VariantClear(&v);
  }
}

TEST(FormatArguments, ArgumentListWithoutTheArgumentObjectLogsNothing) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT text = ToVariant(std::u16string(u"not an object"));
  LONG index = 0;
  SafeArrayPutElement(array, &index, &text);
  // SafeArrayPutElement stored a copy, so the local value is cleared here and the array frees its
  // own.
  VariantClear(&text);
  EXPECT_EQ(FormatArguments(array), std::nullopt);
  SafeArrayDestroy(array);
}

TEST(FormatArguments, AnythingButOneElementGivesTheEmptyText) {
  SAFEARRAY* empty = SafeArrayCreateVector(VT_VARIANT, 0, 0);
  EXPECT_EQ(FormatArguments(empty), u"");
  SafeArrayDestroy(empty);
  SAFEARRAY* two = SafeArrayCreateVector(VT_VARIANT, 0, 2);
  EXPECT_EQ(FormatArguments(two), u"");
  SafeArrayDestroy(two);
}

}  // namespace
