/*
 * Drives real message boxes through their buttons, keys, close requests and quit messages.
 * MessageBoxW blocks its caller, so two threads are needed: MessageBoxRun puts the box on a worker
 * and lets the test operate it, while the last two tests block their own thread and operate the
 * box from a worker. The boxes are found by window class, and the answers are compared once the
 * box has ended.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/controls/button_control.h"
#include "platform/user/automation.h"
#include "platform/user/winuser.h"
#include "tests/platform/user/message_log.h"

using namespace ombrix::automation;

namespace {

// Generous: a loaded machine may take long to show a box.
constexpr DWORD kWait = 30000;

// Runs MessageBoxW on a thread of its own with an owner window, and finds the box from the
// test's thread, as an operator would.
class MessageBoxRun {
 public:
  // Returns after the owner exists and the search for the box has ended. The search can fail, so
  // tests check box() before they use it. The text pointer is passed to the worker as it is and
  // must stay valid while the box runs.
  MessageBoxRun(const char16_t* text, UINT type) {
    std::promise<HWND> ownerReady;
    auto owner = ownerReady.get_future();
    m_answer = std::async(std::launch::async, [text, type, &ownerReady] {
      HWND ownerWindow = CreateWindowExW(0, u"Static", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                         nullptr, nullptr, nullptr, nullptr);
      ownerReady.set_value(ownerWindow);
      int answer = MessageBoxW(ownerWindow, text, u"Caption", type);
      // Read before the owner is destroyed, since afterwards the handle names no window.
      bool reenabled = IsWindowEnabled(ownerWindow);
      DestroyWindow(ownerWindow);
      return std::make_pair(answer, reenabled);
    });
    m_owner = owner.get();
    m_box = WaitForBox();
  }
  // A box left running (by a failed assertion) is ended, so that the test fails instead of
  // waiting for it.
  ~MessageBoxRun() {
    // Answer() uses up the future, so after a test that has already called it nothing is left to
    // wait for.
    if (m_answer.valid()) Answer();
  }
  HWND box() const { return m_box; }
  HWND owner() const { return m_owner; }
  HWND Button(int id) const { return FindWindowMatching(WindowQuery::OfClass(u"Button").WithId(id), m_box); }
  // Gives the box's return value and whether the owner was enabled again. Call it once: get()
  // leaves the future without a result.
  std::pair<int, bool> Answer() {
    if (m_answer.wait_for(std::chrono::milliseconds(kWait)) != std::future_status::ready) {
      ADD_FAILURE() << "the message box did not end";
      // Ending the dialog lets MessageBoxW return, without which get() would block for good.
      EndDialog(m_box ? m_box : WaitForBox(), -1);
    }
    return m_answer.get();
  }

 private:
  // The caption must be the one the constructor passes to MessageBoxW.
  static HWND WaitForBox() { return WaitForWindow(WindowQuery::OfClass(u"#32770").WithText(u"Caption"), kWait); }

  HWND m_owner = nullptr;
  HWND m_box = nullptr;
  std::future<std::pair<int, bool>> m_answer;
};

// The buttons that must be present for a type, and the one to click, whose id is also the expected
// answer.
struct ButtonCase {
  UINT type;
  std::vector<int> buttons;
  int clicked;
};

TEST(MessageBox, ShowsItsTextAndButtonsAndAnswersTheClickedOne) {
  std::vector<ButtonCase> cases = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES},
  };
  for (const auto& box : cases) {
    MessageBoxRun run(u"Something happened.", box.type);
    ASSERT_TRUE(run.box());
    // The box's text is a child control with the id 0xFFFF.
    HWND text = GetDlgItem(run.box(), 0xFFFF);
    ASSERT_TRUE(text);
    EXPECT_EQ(ReadText(text), u"Something happened.");
    EXPECT_FALSE(IsWindowEnabled(run.owner())) << "the owner is disabled while the box runs";
    for (int id : box.buttons) EXPECT_TRUE(run.Button(id)) << "button " << id;
    EXPECT_EQ(run.Button(IDHELP), nullptr);
    ASSERT_TRUE(Click(run.Button(box.clicked)));
    auto [answer, reenabled] = run.Answer();
    EXPECT_EQ(answer, box.clicked);
    EXPECT_TRUE(reenabled);
  }
}

TEST(MessageBox, TheDefaultButtonHasTheFocusAndAnswersEnterLikeKeys) {
  MessageBoxRun run(u"Continue?", MB_YESNO | MB_DEFBUTTON2);
  ASSERT_TRUE(run.box());
  HWND no = run.Button(IDNO);
  // MB_DEFBUTTON2 picks the second of Yes and No, hence No.
  EXPECT_EQ(GetWindowLongPtrW(no, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_DEFPUSHBUTTON));
  // The key is addressed to the box, not to the button, so only the focus can lead it to No.
  ASSERT_TRUE(PressKey(run.box(), VK_SPACE)) << "space clicks the focused button";
  EXPECT_EQ(run.Answer().first, IDNO);
}

struct CloseCase {
  UINT type;
  int answer;
};

TEST(MessageBox, ClosingAnswersCancelWhenThereIsOne) {
  // With OK alone there is no Cancel, and closing answers IDOK.
  for (const auto& closing : {CloseCase{MB_OKCANCEL, IDCANCEL}, CloseCase{MB_OK, IDOK}}) {
    MessageBoxRun run(u"Close me", closing.type);
    ASSERT_TRUE(run.box());
    PostMessageW(run.box(), WM_CLOSE, 0, 0);
    EXPECT_EQ(run.Answer().first, closing.answer);
  }
  MessageBoxRun run(u"Cannot close", MB_YESNO);
  ASSERT_TRUE(run.box());
  PostMessageW(run.box(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(WaitForWindowGone(run.box(), 100)) << "a yes/no box ignores closing";
  Click(run.Button(IDYES));
  EXPECT_EQ(run.Answer().first, IDYES);
}

// Needs no lock: the counter window belongs to the test's thread, which also runs CountTicks and
// reads the total.
int g_ticks = 0;
LRESULT CountTicks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    ++g_ticks;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(MessageBox, TheNestedLoopKeepsTheThreadsOtherWindowsWorking) {
  g_ticks = 0;
  WNDCLASSEXW windowClass;
  windowClass.lpfnWndProc = CountTicks;
  windowClass.lpszClassName = u"TickCounter";
  RegisterClassExW(&windowClass);
  HWND counter = CreateWindowExW(0, u"TickCounter", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  std::thread operatorThread([counter] {
    HWND box = WaitForWindow(WindowQuery::OfClass(u"#32770"), kWait);
    // These land in the queue of the thread blocked in MessageBoxW, so only the box's own loop can
    // dispatch them.
    for (int i = 0; i < 3; ++i) PostMessageW(counter, WM_USER, 0, 0);
    HWND ok = FindWindowMatching(WindowQuery::OfClass(u"Button").WithId(IDOK), box);
    // Posted after the ticks, so the box sees them handled before it ends.
    Click(ok);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"waiting", nullptr, MB_OK), IDOK);
  operatorThread.join();
  EXPECT_EQ(g_ticks, 3);
  DestroyWindow(counter);
}

TEST(MessageBox, AQuitMessageEndsTheBoxAndIsKeptForTheOuterLoop) {
  std::thread operatorThread([] {
    HWND box = WaitForWindow(WindowQuery::OfClass(u"#32770"), kWait);
    // The box runs on the test's thread, so its thread id is the one whose loop must quit.
    PostThreadMessageW(GetWindowThreadProcessId(box, nullptr), WM_QUIT, 7, 0);
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"quit", nullptr, MB_OK), 0);
  operatorThread.join();
  MSG message;
  // Taking the message out also keeps it from ending a loop in a later test.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, WM_QUIT);
}

}  // namespace
