// The notifier's product button drops the product menu down below its toolbar.
#include <gtest/gtest.h>

#include "addon/panel/dialog_panel_notifier.h"
#include "platform/controls/toolbar.h"
#include "tests/support/dialog_operator.h"
#include "tests/support/panel_window.h"

namespace {

using namespace ombrix::test;

TEST(NotifierProductButton, OpensTheProductMenuBelowItsToolbar) {
  LoadedAddonModule module;
  CDialogPanelNotifier bar;
  ASSERT_TRUE(bar.Create(nullptr));
  ShowWindow(bar.GetSafeHwnd(), SW_SHOW);
  HWND toolbar = GetDlgItem(bar.GetSafeHwnd(), kNotifierProductToolbar);
  ASSERT_NE(toolbar, nullptr);
  RECT anchor{}, button{};
  GetWindowRect(toolbar, &anchor);
  // The button's rectangle is relative to the toolbar, which suits the click, while the anchor is
  // in screen coordinates like the menu's rectangle.
  SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
  RECT shown{};
  {
    // An open menu keeps this thread in its own loop until it closes, so the operator must be
    // waiting before the click. Its block ends before the captured rectangle is compared.
    Operator user([&] {
      HWND menu = WaitForMenuWindow();
      ASSERT_NE(menu, nullptr);
      GetWindowRect(menu, &shown);
      ombrix::automation::PressKey(menu, VK_ESCAPE);
    });
    ClickAt(toolbar, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    PanelWindow::Pump();
  }
  EXPECT_EQ(shown.left, anchor.left);
  EXPECT_EQ(shown.top, anchor.bottom);
  bar.DestroyWindow();
}

}  // namespace
