// A window a person uses asks before it stops a long script; the person's answers come from
// the test through the platform's message box, as a click on one of its buttons would.
#include <string>

#include "host/browser/long_script_question.h"
#include "platform/user/automation.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/window_tree.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using namespace ombrix;
using automation::WindowQuery;

// The upper bound for each wait on the question's box, far above the 300 millisecond script limit
// that has to run out first.
constexpr DWORD kWaitMs = 30000;

class LongScriptQuestion : public test::BrowserTest {
 protected:
  // Starts the navigation without waiting for the page to settle, since its script never ends by
  // itself. The short limit brings the question up soon, and turns lets a test see afterwards that
  // the script really ran.
  void OpenSpinningPage() {
    fixture.server().ServeText("/spins.html", "text/html",
                               "<html><body><script>var turns = 0; for (;;) ++turns;</script></body></html>");
    host::BrowserOptions options;
    options.askBeforeStoppingScripts = true;
    options.limits = host::script::ScriptLimits{std::chrono::milliseconds(300)};
    OpenRecorded(std::move(options));
    const std::u16string url = Utf8ToWide(fixture.server().Url("/spins.html"));
    ASSERT_TRUE(window->Run([&] { Navigate(window->browser(), url); }));
  }
  // The class #32770 is shared by all standard dialogs, so the caption is what picks out the
  // question.
  static HWND WaitForQuestion() {
    return automation::WaitForWindow(WindowQuery::OfClass(u"#32770").WithText(host::kLongScriptCaption), kWaitMs);
  }
  // Waits until the box is gone after the click; otherwise the next WaitForQuestion could find the
  // box just answered and take it for a new one.
  static void Answer(HWND box, int button) {
    HWND control = GetDlgItem(box, button);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(automation::Click(control));
    ASSERT_TRUE(automation::WaitForWindowGone(box, kWaitMs));
  }
};

TEST_F(LongScriptQuestion, NoLetsTheScriptRunOnAndYesStopsIt) {
  OpenSpinningPage();
  HWND box = WaitForQuestion();
  ASSERT_NE(box, nullptr) << "the question was not asked";
  EXPECT_EQ(automation::ReadText(GetDlgItem(box, IDC_MESSAGEBOX_TEXT)), host::kLongScriptQuestion);
  Answer(box, IDNO);
  box = WaitForQuestion();
  ASSERT_NE(box, nullptr) << "a script let run on is asked about again";
  Answer(box, IDYES);
  EXPECT_EQ(Evaluate(u"String(turns > 0)"), u"true") << "the stopped page answers";
}

// Nobody answers here: the box must go because its window closes.
TEST_F(LongScriptQuestion, ClosingTheWindowTakesTheQuestionAway) {
  OpenSpinningPage();
  HWND box = WaitForQuestion();
  ASSERT_NE(box, nullptr);
  // The recorder is let go through the window, ahead of the close. The zero wait keeps the test
  // from being held up while the window is busy with the script and its question.
  window->Run([this] { recorder.reset(); }, std::chrono::milliseconds(0));
  window->Close();
  EXPECT_TRUE(automation::WaitForWindowGone(box, kWaitMs));
  window.reset();
}

}  // namespace
