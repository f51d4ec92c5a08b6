/*
 * Shows real message boxes on a second thread that has the window hook installed and checks which
 * ones the hook answers by itself. The fixture registers small built-in libraries whose string
 * 8035 is the prompt text, so recognition rests on texts the tests control. PromptOnBrowserThread
 * keeps the box's thread running while the test's thread waits for an answer or clicks a button.
 * g_bDebuggerConnected is shared by both threads, so a test sets it before the box's thread starts
 * and TearDown clears it.
 */
#include "addon/browser/window_hook.h"

#include <gtest/gtest.h>

#include <future>

#include "addon/debugger/quoringer.h"
#include "addon/module/module_helpers.h"
#include "addon/module/thread_tables.h"
#include "host/browser/browser_modules.h"
#include "platform/base/built_in_module.h"
#include "platform/base/resource_writer.h"
#include "platform/base/thread.h"
#include "platform/controls/static_control.h"
#include "platform/user/automation.h"
#include "platform/user/winuser.h"

using ombrix::automation::WindowQuery;

namespace {

constexpr DWORD kWait = 5000;
constexpr char16_t kPrompt[] = u"A script on this page has stopped. Continue running scripts on this page?";
constexpr char16_t kNewerPrompt[] = u"The page's script has stopped. Keep running it?";
constexpr char16_t kFallbackPrompt[] = u"Script stopped; continue?";

// The prompt of the browser generation this process reports, and the other generation's. An
// in-host test of this program gives the process the host's browser version, which the add-on
// then keeps for the process's life, as it does in a browser; before any, it reports none (older than 7).
std::u16string OwnPrompt() { return IsBrowserVersion7OrLater() ? kNewerPrompt : kPrompt; }
std::u16string OtherPrompt() { return IsBrowserVersion7OrLater() ? kPrompt : kNewerPrompt; }

// Registers a module under the given name whose only resource is string 8035 in language 0x0409,
// the entry the prompt is recognised by.
void RegisterPromptLibrary(const char16_t* name, std::u16string_view prompt) {
  ombrix::resources::DirectoryWriter writer;
  writer.AddString(8035, 0x0409, prompt);
  ombrix::RegisterBuiltInModule(ombrix::BuiltInModule{name, {}, writer.Finish()});
}

// A browser window's thread with its hook, showing one message box; the test's thread plays
// the user or watches.
class PromptOnBrowserThread {
 public:
  // The hook belongs to the thread that installs it, so InstallHook, the box and RemoveHook all
  // run inside one task. launch::async gives that task a thread of its own, and the constructor
  // does not wait for the box to be answered.
  PromptOnBrowserThread(std::u16string text, UINT type) {
    m_answer = std::async(std::launch::async, [text = std::move(text), type] {
      InstallHook();
      int answer = MessageBoxW(nullptr, text.c_str(), u"Browser", type);
      RemoveHook();
      return answer;
    });
  }
  ~PromptOnBrowserThread() { EndIfShown(); }

  // The answer if the box ended by itself within the wait.
  std::optional<int> AnswerIfEnded(DWORD milliseconds) {
    if (m_answer.wait_for(std::chrono::milliseconds(milliseconds)) != std::future_status::ready) return std::nullopt;
    // get() uses up the future, so once an answer has been taken EndIfShown sees it as invalid and
    // has no box to close.
    return m_answer.get();
  }
  HWND WaitForBox() { return ombrix::automation::WaitForWindow(WindowQuery::OfClass(u"#32770"), kWait); }
  // Answers the box as a user would, with the button given.
  int ClickAndAnswer(int buttonId) {
    HWND box = WaitForBox();
    HWND button = ombrix::automation::FindWindowMatching(WindowQuery::OfClass(u"Button").WithId(buttonId), box);
    EXPECT_TRUE(ombrix::automation::Click(button));
    return AnswerIfEnded(kWait).value_or(-1);
  }

 private:
  void EndIfShown() {
    if (!m_answer.valid()) return;
    // The wait below would block on a box that nobody answers, and a failed assertion can leave
    // one open.
    if (HWND box = ombrix::automation::FindWindowMatching(WindowQuery::OfClass(u"#32770"))) EndDialog(box, 0);
    m_answer.wait();
  }
  std::future<int> m_answer;
};

class WindowHook : public ::testing::Test {
 protected:
  void SetUp() override {
    // Asked before the registrations below, since those put a module of this name in place
    // themselves.
    m_hostModules = GetModuleHandleW(u"ieframe.dll") != nullptr;
    RegisterPromptLibrary(u"shdoclc.dll", kPrompt);
    RegisterPromptLibrary(u"ieframe.dll.mui", kNewerPrompt);
    RegisterPromptLibrary(u"ieframe.dll", kFallbackPrompt);
  }
  void TearDown() override {
    g_bDebuggerConnected = false;
    for (const char16_t* name : {u"shdoclc.dll", u"ieframe.dll.mui", u"ieframe.dll"}) ombrix::UnregisterBuiltInModule(name);
    // The browser's own modules come back for the in-host tests that follow.
    if (m_hostModules) ombrix::host::RegisterBrowserModules(ombrix::host::CurrentEmulation());
  }

 private:
  bool m_hostModules = false;
};

TEST_F(WindowHook, WithTheDebuggerConnectedThePromptIsAnsweredByItsFocusedButton) {
  g_bDebuggerConnected = true;
  // The text only begins with the prompt; the lines after it must not prevent recognition.
  // MB_YESNO without a default flag focuses the first button, hence IDYES.
  PromptOnBrowserThread prompt(OwnPrompt() + u"\n\nline 3", MB_YESNO | MB_ICONWARNING);
  EXPECT_EQ(prompt.AnswerIfEnded(kWait), IDYES) << "the default button was clicked";
}

TEST_F(WindowHook, TheDefaultButtonDecidesTheAnswer) {
  g_bDebuggerConnected = true;
  PromptOnBrowserThread prompt(OwnPrompt(), MB_YESNO | MB_DEFBUTTON2);
  EXPECT_EQ(prompt.AnswerIfEnded(kWait), IDNO);
}

TEST_F(WindowHook, WithoutTheDebuggerThePromptWaitsForTheUser) {
  PromptOnBrowserThread prompt(OwnPrompt(), MB_YESNO);
  // The box must be up before the 200 ms count, or a slow start would pass for a prompt left
  // alone.
  ASSERT_TRUE(prompt.WaitForBox());
  EXPECT_FALSE(prompt.AnswerIfEnded(200));
  EXPECT_EQ(prompt.ClickAndAnswer(IDNO), IDNO);
}

TEST_F(WindowHook, APagesAlertIsLeftAlone) {
  g_bDebuggerConnected = true;
  PromptOnBrowserThread alert(u"Hello from the page", MB_OK | MB_ICONWARNING);
  ASSERT_TRUE(alert.WaitForBox());
  EXPECT_FALSE(alert.AnswerIfEnded(200));
  EXPECT_EQ(alert.ClickAndAnswer(IDOK), IDOK);
}

TEST_F(WindowHook, TheOtherBrowserGenerationsTextIsNotThePrompt) {
  g_bDebuggerConnected = true;
  PromptOnBrowserThread otherText(OtherPrompt(), MB_YESNO);
  ASSERT_TRUE(otherText.WaitForBox());
  EXPECT_FALSE(otherText.AnswerIfEnded(200)) << "the other generation's text is not this browser's prompt";
  EXPECT_EQ(otherText.ClickAndAnswer(IDNO), IDNO);
}

struct Recognition {
  std::u16string text;
  bool version7OrLater;
  bool prompt;
};

TEST_F(WindowHook, RecognitionFollowsTheBrowsersLibraries) {
  HWND dialog = CreateWindowExW(0, WC_DIALOG, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // A message box keeps its text in a static child with id 0xFFFF; this hand-made dialog imitates
  // that, so recognition can be tried without showing a box.
  HWND text = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD, 0, 0, 10, 10, dialog, reinterpret_cast<HMENU>(0xFFFF), nullptr,
                              nullptr);
  // The window text must start with the whole prompt of the given generation: a longer text
  // matches, while the first 10 characters or an empty text do not.
  std::vector<Recognition> cases = {
      {std::u16string(kNewerPrompt) + u" (details)", true, true},
      {kPrompt, true, false},
      {kPrompt, false, true},
      {kNewerPrompt, false, false},
      {u"", false, false},
      {std::u16string(kPrompt).substr(0, 10), false, false},
  };
  for (const auto& recognition : cases) {
    SetWindowTextW(text, recognition.text.c_str());
    EXPECT_EQ(IsBrowserPrompt(dialog, recognition.version7OrLater), recognition.prompt)
        << std::string(recognition.text.begin(), recognition.text.end()) << " / " << recognition.version7OrLater;
  }
  ombrix::UnregisterBuiltInModule(u"ieframe.dll.mui");
  SetWindowTextW(text, kFallbackPrompt);
  EXPECT_TRUE(IsBrowserPrompt(dialog, true)) << "without the .mui the library itself serves";
  HWND notADialog = CreateWindowExW(0, WC_STATIC, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // The same text moves under a window of another class, so the class alone decides the result. As
  // a child it is then destroyed with that window.
  SetParent(text, notADialog);
  EXPECT_FALSE(IsBrowserPrompt(notADialog, true)) << "only the dialog class counts";
  DestroyWindow(notADialog);
  DestroyWindow(dialog);
}

TEST_F(WindowHook, OneHookPerThreadInTheTable) {
  InstallHook();
  HHOOK first = nullptr;
  ASSERT_TRUE(g_mapThreadHook.Lookup(GetCurrentThreadId(), first));
  InstallHook();
  HHOOK second = nullptr;
  g_mapThreadHook.Lookup(GetCurrentThreadId(), second);
  EXPECT_EQ(first, second);
  RemoveHook();
  EXPECT_FALSE(g_mapThreadHook.Lookup(GetCurrentThreadId(), second));
  EXPECT_FALSE(UnhookWindowsHookEx(first)) << "the hook is gone from the system too";
  // With no entry left for the thread, a further RemoveHook has nothing to undo.
  RemoveHook();
}

}  // namespace
