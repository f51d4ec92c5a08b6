/*
 * Builds menus by single calls and from a binary template, then reads their counts, ids, texts and
 * states back. Items are addressed by position or by command id, and a search by id also goes into
 * submenus. A menu owns the submenus attached to it: destroying the menu or deleting the item ends
 * them too, while removing the item detaches the submenu and leaves it alive. The two template
 * tests share the bytes that ContextMenuTemplate() puts together.
 */
#include "platform/controls/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Text(HMENU menu, UINT item, UINT flags) {
  WCHAR buffer[64] = {};
  GetMenuStringW(menu, item, buffer, 64, flags);
  return buffer;
}

// A MENU template: one pop-up with Copy, Select All, a separator, Word Wrap and a nested pop-up.
std::vector<BYTE> ContextMenuTemplate() {
  std::vector<BYTE> out;
  // Words are stored low byte first, as in a MENU resource.
  auto word = [&](WORD w) {
    out.push_back(static_cast<BYTE>(w & 0xFF));
    out.push_back(static_cast<BYTE>(w >> 8));
  };
  auto text = [&](const std::u16string& s) {
    for (char16_t c : s) word(c);
    word(0);
  };
  // The header is two zero words, the version and the offset to the items. After it a pop-up has
  // flags and text, while a plain item has flags, id and text.
  word(0);
  word(0);
  // MF_END marks the last item of a level, not of the template. It occurs three times: here for
  // the top level, at Show Lines for the nested pop-up and at Word Wrap for the context menu.
  word(MF_POPUP | MF_END);
  text(u"IDR_REDIT_CONTEXTMENU");
  word(0);
  word(32773);
  text(u"Copy");
  word(MF_GRAYED);
  word(32778);
  text(u"Select All");
  word(0);
  word(0);
  text(u"");
  word(MF_POPUP);
  text(u"More");
  word(MF_END | MF_CHECKED);
  word(32776);
  text(u"Show Lines");
  word(MF_END);
  word(32777);
  text(u"Word Wrap");
  return out;
}

}  // namespace

TEST(Menu, BuiltByCallsAndReadBack) {
  HMENU popup = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING, 100, u"First"));
  ASSERT_TRUE(AppendMenuW(popup, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(popup, MF_STRING | MF_GRAYED, 102, u"Third"));
  ASSERT_TRUE(InsertMenuW(popup, 0, MF_BYPOSITION | MF_STRING, 99, u"Zeroth"));
  // By command, the new item goes before the one with id 102. The order is then 99, 100,
  // separator, 101, 102, which the positions below rely on.
  ASSERT_TRUE(InsertMenuW(popup, 102, MF_BYCOMMAND | MF_STRING, 101, u"Before third"));
  EXPECT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(GetMenuItemID(popup, 0), 99u);
  EXPECT_EQ(GetMenuItemID(popup, 2), 0u) << "a separator";
  EXPECT_EQ(GetMenuItemID(popup, 3), 101u);
  EXPECT_EQ(Text(popup, 4, MF_BYPOSITION), u"Third");
  EXPECT_EQ(GetMenuState(popup, 102, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuItemID(popup, 9), static_cast<UINT>(-1));
  EXPECT_TRUE(DestroyMenu(popup));
  EXPECT_FALSE(IsMenu(popup));
  EXPECT_EQ(GetMenuItemCount(popup), -1);
}

TEST(Menu, StatesAnswerTheirPreviousValue) {
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 7, u"Item");
  EXPECT_EQ(EnableMenuItem(popup, 7, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(popup, 7, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(popup, 0, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
  // MF_BYCOMMAND is 0, so flags without MF_BYPOSITION mean an id.
  EXPECT_EQ(CheckMenuItem(popup, 7, MF_CHECKED), MF_CHECKED);
  // An item that doesn't exist answers -1, which can't be mistaken for MF_ENABLED, which is 0.
  EXPECT_EQ(EnableMenuItem(popup, 8, MF_GRAYED), static_cast<DWORD>(-1));
  EXPECT_EQ(CheckMenuItem(popup, 3, MF_BYPOSITION), static_cast<DWORD>(-1));
  DestroyMenu(popup);
}

TEST(Menu, ItemInfoReadsAndWritesTheChosenParts) {
  HMENU popup = CreatePopupMenu();
  MENUITEMINFOW add;
  add.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
  add.wID = 55;
  add.dwTypeData = const_cast<LPWSTR>(u"Options");
  add.dwItemData = 0xABCD;
  add.fState = MFS_CHECKED;
  ASSERT_TRUE(InsertMenuItemW(popup, 0, TRUE, &add));
  MENUITEMINFOW read;
  read.fMask = MIIM_STRING;
  ASSERT_TRUE(GetMenuItemInfoW(popup, 55, FALSE, &read));
  EXPECT_EQ(read.cch, 7u) << "without a buffer the length";
  WCHAR small[4];
  read.dwTypeData = small;
  // cch goes in as the size of the buffer and comes back as the length copied, so it is set again
  // before this read. Four characters hold Opt and the closing zero.
  read.cch = 4;
  read.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoW(popup, 0, TRUE, &read));
  EXPECT_EQ(std::u16string(small), u"Opt");
  EXPECT_EQ(read.cch, 3u);
  EXPECT_EQ(read.wID, 55u);
  EXPECT_EQ(read.dwItemData, 0xABCDu);
  EXPECT_EQ(read.fState, MFS_CHECKED);
  MENUITEMINFOW rename;
  rename.fMask = MIIM_STRING;
  rename.dwTypeData = const_cast<LPWSTR>(u"Settings");
  ASSERT_TRUE(SetMenuItemInfoW(popup, 55, FALSE, &rename));
  EXPECT_EQ(Text(popup, 55, MF_BYCOMMAND), u"Settings");
  EXPECT_EQ(GetMenuItemID(popup, 0), 55u) << "the id stays";
  MENUITEMINFOW shortSize;
  shortSize.cbSize = 8;
  EXPECT_FALSE(GetMenuItemInfoW(popup, 0, TRUE, &shortSize));
  EXPECT_FALSE(SetMenuItemInfoW(popup, 77, FALSE, &rename));
  ASSERT_TRUE(ModifyMenuW(popup, 0, MF_BYPOSITION | MF_STRING, 56, u"Changed"));
  EXPECT_EQ(GetMenuItemID(popup, 0), 56u);
  DestroyMenu(popup);
}

TEST(Menu, CommandSearchReachesSubmenus) {
  HMENU bar = CreateMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(sub, MF_STRING, 300, u"Deep");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"File");
  EXPECT_EQ(GetSubMenu(bar, 0), sub);
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
  // The number of a pop-up's items sits above its flags: one item gives 0x10 | 0x100 = 0x110.
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), MF_POPUP | (1u << 8));
  EXPECT_EQ(CheckMenuItem(bar, 300, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(sub, 300, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub)) << "removing keeps the submenu";
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"File");
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub)) << "deleting destroys it";
  HMENU again = CreatePopupMenu();
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(again), u"Edit");
  DestroyMenu(bar);
  EXPECT_FALSE(IsMenu(again)) << "a destroyed menu takes its submenus along";
  EXPECT_FALSE(AppendMenuW(bar, MF_STRING, 1, u"x"));
}

TEST(MenuTemplate, LoadsThePopupsAndTheirItems) {
  const auto data = ContextMenuTemplate();
  HMENU menu = LoadMenuIndirectW(data.data());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 1);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(menu, 0, MF_BYPOSITION), u"IDR_REDIT_CONTEXTMENU");
  ASSERT_EQ(GetMenuItemCount(popup), 5);
  EXPECT_EQ(GetMenuItemID(popup, 0), 32773u);
  EXPECT_EQ(Text(popup, 32778, MF_BYCOMMAND), u"Select All");
  EXPECT_EQ(GetMenuState(popup, 32778, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(popup, 2, MF_BYPOSITION), MF_SEPARATOR);
  // Show Lines is in the nested pop-up, so the search by id has to go one level down.
  EXPECT_EQ(GetMenuState(popup, 32776, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuItemID(popup, 4), 32777u);
  DestroyMenu(menu);
}

TEST(MenuTemplate, RefusesTruncatedAndUnendedTemplates) {
  const auto data = ContextMenuTemplate();
  // Steps of 3 bytes cut both between words and inside them. LoadMenuIndirectW takes a pointer
  // without a size, so short templates are tried through the function that is told the length.
  for (std::size_t cut = 0; cut < data.size(); cut += 3)
    EXPECT_EQ(ombrix::controls::LoadMenuFromTemplate(data.data(), cut), nullptr) << cut;
  HMENU whole = ombrix::controls::LoadMenuFromTemplate(data.data(), data.size());
  EXPECT_NE(whole, nullptr);
  DestroyMenu(whole);
  EXPECT_EQ(LoadMenuIndirectW(nullptr), nullptr);
}
