/*
 * Injects keys and mouse events into a small window tree and reads back what reaches the thread's
 * queue. The fixture makes a top window with two children side by side, and the tests compare the
 * messages that Drain returns after dispatching them. Key state, capture and hover requests belong
 * to the thread, so the order of injecting and draining matters.
 */
#include <gtest/gtest.h>

#include "platform/user/automation.h"
#include "platform/user/winuser.h"
#include "tests/platform/user/message_log.h"
#include "tests/support/queued_messages.h"

using namespace ombrix::test;

namespace {

// What the queue held, but the paint messages.
std::vector<MSG> Drain() {
  std::vector<MSG> messages = ombrix::test::DispatchQueued();
  // Paint messages depend on what happens to need drawing, and would upset the exact counts below.
  std::erase_if(messages, [](const MSG& message) { return message.message == WM_PAINT; });
  return messages;
}

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    top = CreateLoggedWindow(WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 200, 200});
    left = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, top, 1, RECT{0, 0, 100, 100});
    right = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, top, 2, RECT{100, 0, 200, 100});
    // Empties the queue of whatever creating the windows left there.
    Drain();
  }
  void TearDown() override { DestroyWindow(top); }
  // Built before SetUp runs, as its constructor registers the class that CreateLoggedWindow uses.
  MessageLog log;
  HWND top = nullptr, left = nullptr, right = nullptr;
};

TEST_F(Input, KeyStateFollowsTheMessagesTheThreadHasRead) {
  SetFocus(right);
  ombrix::user::InjectKey(left, VK_SHIFT, true);
  ombrix::user::InjectKey(left, 'A', true);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0) << "the injected state is known at once";
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "the thread has not read it yet";
  auto messages = Drain();
  // The Shift press, the A press and the character made from them.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].hwnd, right) << "keys go to the focus window";
  EXPECT_EQ(messages[2].message, WM_CHAR);
  EXPECT_EQ(messages[2].wParam, static_cast<WPARAM>(u'A'));
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
  ombrix::user::InjectKey(left, VK_SHIFT, false);
  Drain();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(Input, MouseInputHonoursCaptureAndDisabledWindows) {
  SetCapture(left);
  ombrix::user::InjectMouse(right, WM_LBUTTONDOWN, POINT{10, 20});
  auto messages = Drain();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].hwnd, left);
  // The point is relative to right, which starts 100 to the right of left: 10 + 100 = 110.
  EXPECT_EQ(GET_X_LPARAM(messages[0].lParam), 110) << "in the capture window's coordinates";
  EXPECT_EQ(messages[0].wParam & MK_LBUTTON, MK_LBUTTON);
  ReleaseCapture();
  EnableWindow(right, FALSE);
  ombrix::user::InjectMouse(right, WM_LBUTTONUP, POINT{10, 20});
  EXPECT_TRUE(Drain().empty());
}

TEST_F(Input, HoverAndLeaveAreReportedOnce) {
  ombrix::user::InjectMouse(left, WM_MOUSEMOVE, POINT{5, 5});
  Drain();
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_HOVER | TME_LEAVE;
  track.hwndTrack = left;
  track.dwHoverTime = 1;
  ASSERT_TRUE(TrackMouseEvent(&track));
  MSG message;
  // Blocks until the hover time of 1 ms has passed.
  ASSERT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
  EXPECT_EQ(message.message, WM_MOUSEHOVER);
  ombrix::user::InjectMouse(right, WM_MOUSEMOVE, POINT{5, 5});
  auto messages = Drain();
  // The leave for left, then the move over right.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, WM_MOUSELEAVE);
  EXPECT_EQ(messages[0].hwnd, left);
  ombrix::user::InjectMouse(left, WM_MOUSEMOVE, POINT{5, 5});
  ombrix::user::InjectMouse(right, WM_MOUSEMOVE, POINT{5, 5});
  EXPECT_EQ(Drain().size(), 2u) << "no second leave without a new request";
}

}  // namespace
