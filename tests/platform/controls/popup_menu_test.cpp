/*
 * Puts up popup menus with TrackPopupMenu and checks what comes back: the chosen command, the
 * posted message, and where the menu stood. The call keeps the test's thread until the menu ends,
 * so a second thread plays the operator: it waits for the menu window, then chooses, clicks or
 * presses keys on it. That thread is joined before the next menu is put up, since the wait goes by
 * window class and would otherwise find whichever menu is open.
 */
#include "platform/controls/popup_menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/controls/menu.h"
#include "platform/user/input.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/platform/controls/control_host.h"
#include "tests/platform/controls/operator.h"

using ombrix::test::ControlHost;

namespace {

// The product menu's shape: Options, Check for update, a separator, About (greyed here).
HMENU ProductMenu() {
  // Positions count the separator: Options is 0, Check for update 1, the separator 2 and About 3.
  // The caller owns the menu and destroys it.
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 32773, u"Options");
  AppendMenuW(menu, MF_STRING, 32772, u"Check for update");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 32771, u"About");
  return menu;
}

}  // namespace

TEST(PopupMenu, TheOperatorChoosesACommandThatIsReturned) {
  ControlHost host;
  HMENU menu = ProductMenu();
  std::thread operatorThread([] {
    HWND shown = ombrix::test::WaitForShownWindow(kPopupMenuClass, nullptr);
    ASSERT_NE(shown, nullptr);
    // The refusal must leave the menu open, because the next line chooses from the same window.
    EXPECT_FALSE(ombrix::controls::ChooseMenuItem(shown, 32771)) << "a greyed item cannot be chosen";
    EXPECT_TRUE(ombrix::controls::ChooseMenuItem(shown, 32772));
  });
  // TPM_RETURNCMD turns the result into the id of the chosen command, 0 if there is none, instead
  // of plain success.
  const BOOL chosen = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, 10, 10, 0, host.window(), nullptr);
  operatorThread.join();
  EXPECT_EQ(chosen, 32772);
  EXPECT_TRUE(host.take().empty()) << "with TPM_RETURNCMD nothing is sent";
  EXPECT_EQ(FindWindowW(kPopupMenuClass, nullptr), nullptr) << "the menu window is gone";
  DestroyMenu(menu);
}

TEST(PopupMenu, ClicksAndKeysOnTheMenuWindow) {
  ControlHost host;
  HMENU menu = ProductMenu();
  std::thread operatorThread([] {
    HWND shown = ombrix::test::WaitForShownWindow(kPopupMenuClass, nullptr);
    ASSERT_NE(shown, nullptr);
    RECT options{};
    ASSERT_TRUE(ombrix::controls::GetMenuWindowItemRect(shown, 0, &options));
    // The point comes from the item's own rectangle, so the click does not depend on the font or
    // the border. The button's release alone makes the choice.
    ombrix::user::InjectMouse(shown, WM_LBUTTONUP, {options.left + 5, options.top + 3});
  });
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 10, 10, 0, host.window(), nullptr));
  operatorThread.join();
  // Without TPM_RETURNCMD the choice arrives as a posted command.
  MSG message;
  bool commanded = false;
  // Taking out the queued messages also keeps this command from lingering into the second menu
  // below.
  while (PeekMessageW(&message, host.window(), 0, 0, PM_REMOVE)) {
    if (message.message == WM_COMMAND && LOWORD(message.wParam) == 32773) commanded = true;
    DispatchMessageW(&message);
  }
  EXPECT_TRUE(commanded);

  std::thread escaping([] {
    HWND shown = ombrix::test::WaitForShownWindow(kPopupMenuClass, nullptr);
    ASSERT_NE(shown, nullptr);
    ombrix::user::InjectKey(shown, VK_ESCAPE, true);
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, host.window(), nullptr), 0) << "dismissed";
  escaping.join();
  DestroyMenu(menu);
}

TEST(PopupMenu, ArrowKeysStartAtEitherEndAndSkipSeparators) {
  // Traced over positions 0 to 3: Up lands on About (3), a second Up passes the separator (2) and
  // lands on Check for update (1). Four times Down visits 0, 1, 3 and 0 again, so Enter chooses
  // Options. The arrows do stop on the greyed About, but Enter there leaves the menu open until
  // Escape.
  const struct {
    const char* name;
    std::vector<WORD> keys;
    BOOL chosen;
  } cases[] = {
      {"Down starts at the first item", {VK_DOWN, VK_RETURN}, 32773},
      {"Up starts at the last item, past the separator", {VK_UP, VK_UP, VK_RETURN}, 32772},
      {"Down goes round past the end", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 32773},
      {"Enter on a greyed item chooses nothing, Escape ends", {VK_UP, VK_RETURN, VK_ESCAPE}, 0},
  };
  ControlHost host;
  HMENU menu = ProductMenu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::thread operatorThread([&] {
      HWND shown = ombrix::test::WaitForShownWindow(kPopupMenuClass, nullptr);
      ASSERT_NE(shown, nullptr);
      for (WORD key : c.keys) {
        ombrix::user::InjectKey(shown, key, true);
        ombrix::user::InjectKey(shown, key, false);
      }
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, host.window(), nullptr), c.chosen);
    // The operator holds the case by reference, so it has to finish within its own round of the
    // loop.
    operatorThread.join();
  }
  DestroyMenu(menu);
}

TEST(PopupMenu, TheAlignmentFlagsPlaceTheMenuAroundThePoint) {
  const struct {
    UINT flags;
    int dx, dy;  // the menu's top-left corner from the point, in menu sizes
  } cases[] = {
      {TPM_LEFTALIGN | TPM_TOPALIGN, 0, 0},
      {TPM_RIGHTALIGN | TPM_TOPALIGN, -2, 0},
      {TPM_CENTERALIGN | TPM_BOTTOMALIGN, -1, -2},
      {TPM_LEFTALIGN | TPM_VCENTERALIGN, 0, -1},
  };
  ControlHost host;
  HMENU menu = ProductMenu();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    RECT shown{};
    std::thread operatorThread([&] {
      HWND window = ombrix::test::WaitForShownWindow(kPopupMenuClass, nullptr);
      ASSERT_NE(window, nullptr);
      // The rectangle is read before Escape is sent, as the window goes with the menu. The test's
      // thread reads it after the join.
      GetWindowRect(window, &shown);
      ombrix::user::InjectKey(window, VK_ESCAPE, true);
    });
    EXPECT_EQ(TrackPopupMenu(menu, c.flags | TPM_RETURNCMD, 400, 300, 0, host.window(), nullptr), 0);
    operatorThread.join();
    const int width = shown.right - shown.left, height = shown.bottom - shown.top;
    // The factors count half sizes. For a menu 120 wide, right alignment gives 400 - 2 * 120 / 2 =
    // 280 and centring 400 - 120 / 2 = 340. At an odd width of 121 the division drops the half, so
    // centring gives 340 as well.
    EXPECT_EQ(shown.left, 400 + c.dx * width / 2);
    EXPECT_EQ(shown.top, 300 + c.dy * height / 2);
  }
  DestroyMenu(menu);
}
