/*
 * Checks how focus, activation and capture move between windows, mostly by comparing the exact
 * order of hook calls and messages. The fixture makes a top-level window with two children and has
 * a MessageLog record them under short names. Each test first brings the focus to a known window,
 * takes the log to empty it, acts, and compares what was logged since. Focus belongs to a thread,
 * so some tests act from a second one.
 */
#include <gtest/gtest.h>

#include "platform/user/winuser.h"
#include "tests/platform/user/message_log.h"

using namespace ombrix::test;

namespace {

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    log.RecordHooks();
    // The name applies to the window created next, so each call must come directly before its
    // creation.
    log.NameNext("top");
    top = CreateLoggedWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    log.NameNext("a");
    a = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, top, 1);
    log.NameNext("b");
    b = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, top, 2);
    // Narrows the log to focus, activation and capture, so the expected lists can be complete and
    // exact.
    log.KeepOnly({kHookEvent + HCBT_SETFOCUS, kHookEvent + HCBT_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE,
                  WM_CAPTURECHANGED});
    log.Take();
  }
  void TearDown() override { DestroyWindow(top); }

  MessageLog log;
  HWND top = nullptr;
  HWND a = nullptr;
  HWND b = nullptr;
};

TEST_F(Focus, MovingTheFocusCallsTheHookFirst) {
  ASSERT_EQ(GetActiveWindow(), top) << "showing activated it";
  SetFocus(a);
  // Drops what the preparing SetFocus logged.
  log.Take();
  EXPECT_EQ(SetFocus(b), a);
  std::vector<LoggedMessage> expected = {
      {"b", kHookEvent + HCBT_SETFOCUS, {}},
      {"a", WM_KILLFOCUS, reinterpret_cast<WPARAM>(b)},
      {"b", WM_SETFOCUS, reinterpret_cast<WPARAM>(a)},
  };
  EXPECT_EQ(log.Take(), expected);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(SetFocus(b), b);
  EXPECT_TRUE(log.Take().empty()) << "no change, no hook";
}

HWND g_losing = nullptr;
LRESULT RefuseFocus(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_SETFOCUS) {
    g_losing = reinterpret_cast<HWND>(lParam);
    // A non-zero answer refuses the change. The hook does not pass the call on in this case.
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Focus, AHookAnsweringNonZeroKeepsTheFocus) {
  SetFocus(a);
  HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseFocus, nullptr, 0);
  // Null reports the refusal, although a window did hold the focus before.
  EXPECT_EQ(SetFocus(b), nullptr);
  EXPECT_EQ(g_losing, a) << "lParam is the window losing the focus";
  EXPECT_EQ(GetFocus(), a);
  UnhookWindowsHookEx(hook);
  // The second removal fails because the handle is already gone.
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
}

TEST_F(Focus, FocusingAnotherTopLevelWindowActivatesIt) {
  log.NameNext("other");
  HWND other = CreateLoggedWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  log.Take();
  SetFocus(a);
  // Showing other made it active, so focusing a child of top has to switch the activation too.
  // Both hooks come before any message, and the activation messages come before the focus
  // messages.
  std::vector<LoggedMessage> expected = {
      {"a", kHookEvent + HCBT_SETFOCUS, {}},
      {"top", kHookEvent + HCBT_ACTIVATE, {}},
      {"other", WM_ACTIVATE, WA_INACTIVE},
      {"top", WM_ACTIVATE, WA_ACTIVE},
      {"other", WM_KILLFOCUS, {}},
      {"a", WM_SETFOCUS, {}},
  };
  EXPECT_EQ(log.Take(), expected);
  EXPECT_EQ(GetActiveWindow(), top);
  DestroyWindow(other);
}

TEST_F(Focus, FocusIsKeptPerThread) {
  SetFocus(a);
  // Both start as a real window, so null afterwards can't be a value the thread failed to set.
  HWND seen = a;
  HWND refused = a;
  std::thread([&] {
    seen = GetFocus();
    refused = SetFocus(b);
  }).join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(refused, nullptr) << "a window of another thread cannot take this thread's focus";
  EXPECT_EQ(GetFocus(), a);
}

TEST_F(Focus, DisablingOrDestroyingTheFocusWindowClearsTheFocus) {
  SetFocus(a);
  EnableWindow(a, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(a));
  EnableWindow(a, TRUE);
  SetFocus(b);
  DestroyWindow(b);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Focus, HidingTheWindowWithTheFocusGivesItToTheParent) {
  log.NameNext("inner");
  HWND inner = CreateLoggedWindow(WS_CHILD | WS_VISIBLE, a, 3);
  // The focus goes to the parent of the hidden window, not of the focused one: with inner focused
  // and a hidden, it goes to top. Hiding a window that neither has nor contains the focus leaves
  // it alone.
  const struct {
    const char* what;
    HWND focused;
    HWND hidden;
    HWND expected;
  } cases[] = {
      {"the focus window itself", a, a, top},
      {"the parent of the focus window", inner, a, top},
      {"a window beside the focus window", a, b, a},
  };
  for (const auto& c : cases) {
    SetFocus(c.focused);
    ShowWindow(c.hidden, SW_HIDE);
    EXPECT_EQ(GetFocus(), c.expected) << c.what;
    // Shown again, since the next case needs these windows able to take the focus.
    ShowWindow(c.hidden, SW_SHOW);
  }
}

TEST_F(Focus, TheDesktopsActivationArrivesOnTheWindowsThreadAsItReadsItsQueue) {
  log.NameNext("other");
  HWND other = CreateLoggedWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  ASSERT_EQ(GetActiveWindow(), other);
  log.Take();
  std::thread([&] { EXPECT_TRUE(ombrix::user::InjectDesktopActivation(top)); }).join();
  EXPECT_TRUE(log.Take().empty()) << "nothing before the thread reads its queue";
  MSG message;
  // Even a peek that removes nothing delivers the activation, because the thread looks at its
  // queue.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  // Unlike a call to SetFocus on another window, this begins with the activation; the focus hook
  // runs after the WM_ACTIVATE pair.
  std::vector<LoggedMessage> expected = {
      {"top", kHookEvent + HCBT_ACTIVATE, {}},
      {"other", WM_ACTIVATE, WA_INACTIVE},
      {"top", WM_ACTIVATE, WA_ACTIVE},
      {"top", kHookEvent + HCBT_SETFOCUS, {}},
      {"other", WM_KILLFOCUS, {}},
      {"top", WM_SETFOCUS, {}},
  };
  EXPECT_EQ(log.Take(), expected);
  EXPECT_EQ(GetActiveWindow(), top);
  DestroyWindow(other);
}

TEST_F(Focus, CaptureTellsTheLoser) {
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  EXPECT_EQ(GetCapture(), b);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  // One entry for a, which lost the capture to b, and one for b, which lost it on release.
  std::vector<LoggedMessage> expected = {{"a", WM_CAPTURECHANGED, {}}, {"b", WM_CAPTURECHANGED, {}}};
  EXPECT_EQ(log.Take(), expected);
}

}  // namespace
