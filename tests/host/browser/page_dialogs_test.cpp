// A page's confirm and prompt on the desktop: the browser's dialogs wait for the person, who
// answers them with the mouse and the keys; the script gets the answer.
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "host/browser/prompt_dialog.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/window_tree.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;
namespace automation = ombrix::automation;

// Evaluates confirm and prompt calls while a second thread plays the person at the dialog. For
// each case that thread finds the dialog by its caption, runs the case's answer on it and waits
// until it is gone; the test thread meanwhile sits in Evaluate, which gets its result only once
// the dialog is answered. The two threads are joined before the next case starts. This limit, 20
// seconds, holds for the dialog's appearing and again for its going.
constexpr DWORD kWaitMs = 20000;

// #32770 is the window class of standard Windows dialogs, which many dialogs share, so the caption
// has to match as well.
HWND WaitForDialog(const char16_t* caption) {
  return automation::WaitForWindow(automation::WindowQuery::OfClass(u"#32770").WithText(caption), kWaitMs);
}

HWND ButtonOf(HWND dialog, const char16_t* text) {
  return automation::FindWindowMatching(automation::WindowQuery::OfClass(u"Button").WithText(text), dialog);
}

std::filesystem::path Artifact(const char* name) {
  // The folder is made on demand, and create_directories accepts one that is already there, so the
  // path can be written to at once.
  const auto folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  return folder / name;
}

struct Case {
  const char* name;
  const char16_t* script;
  const char16_t* caption;
  // Runs on the second thread, while the script is still held in its call.
  std::function<void(HWND dialog)> answer;  // what the person does
  const char16_t* result;
};

TEST_F(BrowserTest, ConfirmAndPromptWaitForThePersonsAnswer) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  // String turns a cancelled prompt's null and confirm's booleans into text that can be compared
  // like the typed answers.
  const Case cases[] = {
      {"prompt taken as offered", u"prompt('Your name?', 'Ann')", ombrix::host::kPromptDialogCaption,
       [](HWND dialog) {
         // The checks before the click are EXPECTs: one that fails still lets the click happen,
         // and the waiting script is released.
         EXPECT_EQ(automation::ReadText(GetDlgItem(dialog, ombrix::host::kPromptEditId)), u"Ann");
         EXPECT_NE(automation::FindWindowMatching(automation::WindowQuery::OfClass(u"Static").WithText(u"Your name?"), dialog),
                   nullptr);
         EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(dialog, Artifact("page_prompt_dialog.png")));
         automation::Click(ButtonOf(dialog, u"OK"));
       },
       u"Ann"},
      {"prompt typed over and entered", u"prompt('Your name?', 'Ann')", ombrix::host::kPromptDialogCaption,
       [](HWND dialog) {
         HWND edit = GetDlgItem(dialog, ombrix::host::kPromptEditId);
         // The field starts with Ann, and the result has to be Bob, not AnnBob: what is typed
         // replaces the offered text.
         automation::TypeText(edit, u"Bob");
         automation::PressKey(edit, VK_RETURN);
       },
       u"Bob"},
      {"prompt cancelled", u"String(prompt('Your name?'))", ombrix::host::kPromptDialogCaption,
       [](HWND dialog) { automation::Click(ButtonOf(dialog, u"Cancel")); }, u"null"},
      {"prompt escaped", u"String(prompt('Your name?', 'x'))", ombrix::host::kPromptDialogCaption,
       [](HWND dialog) { automation::PressKey(GetDlgItem(dialog, ombrix::host::kPromptEditId), VK_ESCAPE); }, u"null"},
      {"confirm with OK", u"String(confirm('Sure?'))", u"Message from webpage",
       [](HWND dialog) { automation::Click(ButtonOf(dialog, u"OK")); }, u"true"},
      {"confirm with Cancel", u"String(confirm('Sure?'))", u"Message from webpage",
       [](HWND dialog) { automation::Click(ButtonOf(dialog, u"Cancel")); }, u"false"},
  };
  for (const Case& test : cases) {
    // Started before Evaluate, which would otherwise block with nobody to answer. It holds
    // references to this round's case, which the join below keeps valid.
    std::thread person([&] {
      HWND dialog = WaitForDialog(test.caption);
      ASSERT_NE(dialog, nullptr) << test.name;
      test.answer(dialog);
      // The next case may use the same caption, so the old dialog must be gone or it could be
      // found again.
      EXPECT_TRUE(automation::WaitForWindowGone(dialog, kWaitMs)) << test.name;
    });
    EXPECT_EQ(Evaluate(test.script), test.result) << test.name;
    // Destroying a thread that was not joined ends the program, so the comparison above is an
    // EXPECT that always lets control come here.
    person.join();
  }
}

}  // namespace
