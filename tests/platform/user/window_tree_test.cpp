/*
 * Checks the window tree and window positioning through the public window functions. The
 * WindowTree tests share a fixture of four windows in three levels and read relations, enumeration
 * order, reparenting and coordinates off it. The last test uses a window of its own and compares
 * the logged messages with an expected sequence, where each Take also clears the log for the next
 * step.
 */
#include <gtest/gtest.h>

#include "platform/user/winuser.h"
#include "tests/platform/user/message_log.h"

using namespace ombrix::test;

namespace {

// Child rectangles are relative to the parent's client area, so inner starts at 100 + 10 + 5 = 115
// across and 50 + 10 + 5 = 65 down on the screen. Destroying top in TearDown takes its descendants
// with it.
class WindowTree : public ::testing::Test {
 protected:
  void SetUp() override {
    top = CreateLoggedWindow(WS_OVERLAPPEDWINDOW, nullptr, 0, RECT{100, 50, 500, 450});
    first = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, top, 11, RECT{10, 10, 110, 60});
    second = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, top, 12, RECT{200, 10, 300, 60});
    inner = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, first, 13, RECT{5, 5, 25, 25});
  }
  void TearDown() override { DestroyWindow(top); }
  MessageLog log;
  HWND top = nullptr, first = nullptr, second = nullptr, inner = nullptr;
};

TEST_F(WindowTree, RelationsFollowCreationOrder) {
  EXPECT_EQ(GetParent(first), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetWindow(top, GW_CHILD), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDPREV), first);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, inner));
  EXPECT_FALSE(IsChild(first, second));
  EXPECT_EQ(GetDlgItem(top, 12), second);
  EXPECT_EQ(GetDlgItem(top, 13), nullptr) << "only direct children";
  EXPECT_EQ(GetDlgCtrlID(inner), 13);
}

// lParam carries the address of the caller's vector; returning TRUE keeps the enumeration going.
BOOL Collect(HWND hwnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

TEST_F(WindowTree, EnumerationAndSearch) {
  std::vector<HWND> found;
  EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&found));
  // Depth first: inner follows its parent and comes before the parent's sibling.
  EXPECT_EQ(found, (std::vector<HWND>{first, inner, second}));
  SetWindowTextW(second, u"target");
  EXPECT_EQ(FindWindowExW(top, nullptr, MessageLog::ClassName(), u"target"), second);
  EXPECT_EQ(FindWindowExW(top, first, nullptr, nullptr), second);
  SetWindowTextW(top, u"unique top title");
  EXPECT_EQ(FindWindowW(nullptr, u"unique top title"), top);
  EXPECT_EQ(FindWindowW(u"ombrixloggedwindow", u"unique top title"), top) << "class names compare without case";
  found.clear();
  EnumThreadWindows(GetWindowThreadProcessId(top, nullptr), Collect, reinterpret_cast<LPARAM>(&found));
  EXPECT_EQ(found, (std::vector<HWND>{top}));
}

TEST_F(WindowTree, ReparentingMovesTheSubtree) {
  EXPECT_EQ(SetParent(inner, second), first);
  EXPECT_EQ(GetParent(inner), second);
  EXPECT_EQ(GetWindow(first, GW_CHILD), nullptr);
  EXPECT_EQ(SetParent(second, inner), nullptr) << "a window cannot go below itself";
}

TEST_F(WindowTree, CoordinatesAndHitTesting) {
  RECT rect;
  GetWindowRect(inner, &rect);
  EXPECT_EQ(rect.left, 115);
  EXPECT_EQ(rect.top, 65);
  GetClientRect(inner, &rect);
  EXPECT_EQ(rect.right, 20);
  POINT point{0, 0};
  ClientToScreen(second, &point);
  EXPECT_EQ(point.x, 300);
  EXPECT_EQ(point.y, 60);
  // The point is still second's screen origin (300, 60); first begins at 110 on the screen, so x
  // becomes 300 - 110 = 190.
  ScreenToClient(first, &point);
  EXPECT_EQ(point.x, 190);
  // The grandchild inner also covers (15, 15), but this search stops at direct children.
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{15, 15}), first);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{150, 300}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{-1, 5}), nullptr);
  // WindowFromPoint passes over hidden windows, and top was created without WS_VISIBLE.
  ShowWindow(top, SW_SHOWNA);
  EXPECT_EQ(WindowFromPoint(POINT{120, 70}), inner);
  // The window inner stays enabled itself, yet is not found below its disabled parent.
  EnableWindow(first, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{120, 70}), top) << "disabled windows are skipped";
}

TEST(WindowPosition, SizingSendsTheDocumentedSequence) {
  MessageLog log;
  log.NameNext("w");
  HWND window = CreateLoggedWindow(WS_POPUP | WS_VISIBLE, nullptr);
  log.KeepOnly({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
  // Drops what creation logged, so the first comparison sees only the move.
  log.Take();
  MoveWindow(window, 30, 40, 200, 100, TRUE);
  std::vector<LoggedMessage> expected = {
      {"w", WM_WINDOWPOSCHANGING, {}}, {"w", WM_WINDOWPOSCHANGED, {}}, {"w", WM_SIZE, SIZE_RESTORED}, {"w", WM_MOVE, {}}};
  EXPECT_EQ(log.Take(), expected);
  // SWP_NOMOVE makes the two zeros ignored: the window stays at 30, 40.
  SetWindowPos(window, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  expected = {{"w", WM_WINDOWPOSCHANGING, {}}, {"w", WM_WINDOWPOSCHANGED, {}}};
  EXPECT_EQ(log.Take(), expected) << "an unchanged size sends no WM_SIZE";
  // ShowWindow returns whether the window was visible before, so the second hide returns false and
  // logs none of the kept messages.
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  expected = {{"w", WM_SHOWWINDOW, FALSE}, {"w", WM_WINDOWPOSCHANGING, {}}, {"w", WM_WINDOWPOSCHANGED, {}}};
  EXPECT_EQ(log.Take(), expected);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(ShowWindow(window, SW_HIDE));
  EXPECT_TRUE(log.Take().empty());
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.bottom, 140);
  DestroyWindow(window);
}

}  // namespace
