/*
 * Checks that LoadMenuWithStrings loads a menu by id and replaces the text of items that have a
 * string, nested ones included, while other texts, states and separators stay as loaded. A missing
 * menu gives 0 and leaves the CMenu empty.
 */
#include "addon/format/menu_with_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/resource_module_scope.h"

namespace {

// Lookup by command also searches submenus, which is how popup finds the nested 32776. An unknown
// id leaves the buffer empty.
std::u16string Text(HMENU menu, UINT id) {
  WCHAR buffer[64] = {};
  GetMenuStringW(menu, id, buffer, 64, MF_BYCOMMAND);
  return buffer;
}

}  // namespace

TEST(LoadMenuWithStrings, ItemsWithoutStringsKeepTheirTextsAndOthersTakeTheString) {
  const ombrix::test::ResourceModuleScope executable(nullptr);  // the test program's own resources
  CMenu menu;
  ASSERT_EQ(LoadMenuWithStrings(menu, 1001), 1);
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetMenuItemCount(), 5);
  EXPECT_EQ(Text(*popup, 32773), u"Copy");
  EXPECT_EQ(Text(*popup, 32778), u"Select All");
  EXPECT_EQ(Text(*popup, 32777), u"Word Wrap");
  EXPECT_EQ(Text(*popup, 32776), u"Line numbers") << "the nested item takes its string";
  EXPECT_EQ(popup->GetMenuState(32778, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "states stay";
  EXPECT_EQ(popup->GetMenuItemID(3), static_cast<UINT>(-1)) << "the submenu stays";
  EXPECT_EQ(popup->GetMenuState(2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
}

TEST(LoadMenuWithStrings, AMissingMenuAnswersZero) {
  CMenu menu;
  EXPECT_EQ(LoadMenuWithStrings(menu, 4321), 0);
  EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
}
