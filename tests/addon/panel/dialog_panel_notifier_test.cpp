// The notifier bar made from its template: the product toolbar with its image lists.
#include "addon/panel/dialog_panel_notifier.h"

#include <gtest/gtest.h>

#include <set>

#include "addon/module/module_helpers.h"
#include "platform/controls/image_list.h"
#include "platform/controls/toolbar.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tests/support/resource_module_scope.h"

namespace {

class NotifierBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bar.Create(nullptr));
    toolbar = GetDlgItem(bar.GetSafeHwnd(), kNotifierProductToolbar);
    ASSERT_NE(toolbar, nullptr);
  }
  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
  CDialogPanelNotifier bar;
  HWND toolbar = nullptr;
};

TEST_F(NotifierBar, TheProductToolbarHasItsThreeImageListsOfFourImages) {
  std::set<HIMAGELIST> lists;
  for (UINT read : {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST}) {
    const auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, read, 0, 0));
    ASSERT_NE(list, nullptr) << read;
    lists.insert(list);
    EXPECT_EQ(ImageList_GetImageCount(list), 4) << read;
    int width = 0, height = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &width, &height));
    EXPECT_EQ(width, 16) << read;
    EXPECT_EQ(height, 16) << read;
  }
  EXPECT_EQ(lists.size(), 3u) << "one list per state";
}

TEST_F(NotifierBar, TheProductButtonDropsDownWithArrowsAndMixedButtons) {
  const auto styles = static_cast<DWORD>(SendMessageW(toolbar, TB_GETEXTENDEDSTYLE, 0, 0));
  EXPECT_EQ(styles & (TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS),
            TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 1);
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(toolbar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  EXPECT_EQ(button.iBitmap, 0);
  EXPECT_EQ(button.idCommand, 1025);
  EXPECT_TRUE(button.fsStyle & BTNS_WHOLEDROPDOWN);
}

TEST_F(NotifierBar, ABarMadeAgainKeepsItsLists) {
  const auto first = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
  bar.DestroyWindow();
  ASSERT_TRUE(bar.Create(nullptr));
  HWND again = GetDlgItem(bar.GetSafeHwnd(), kNotifierProductToolbar);
  const auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(again, TB_GETIMAGELIST, 0, 0));
  EXPECT_EQ(list, first);
  EXPECT_EQ(ImageList_GetImageCount(list), 4) << "the list is not added to twice";
}

}  // namespace
