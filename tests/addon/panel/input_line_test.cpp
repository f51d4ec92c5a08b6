// The panel's keyboard handling as the browser hands it key messages: Enter and the history
// walk, Tab between the console's controls, and the notices printed at once when no debugger
// can evaluate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/panel/dialog_panel_info.h"
#include "addon/panel/panel_report.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/registry_settings.h"
#include "platform/base/text_conversion.h"
#include "platform/controls/rich_edit.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "tests/support/panel_window.h"
#include "tests/support/temp_directory.h"
#include "tests/support/web_browser_stub.h"

namespace {

using ombrix::test::PanelWindow;

const std::u16string kDisabledNotice =
    u"The Ombrix Debugger has been disabled. Please enable it again through the \"Option\" dialog to use the console";

std::u16string Text(CWnd& window) {
  std::u16string text;
  window.GetWindowText(text);
  return text;
}

class InputLine : public ::testing::Test {
 protected:
  // The console must be showing and its line focused before a test begins, because Press addresses
  // whichever window has the focus.
  void SetUp() override {
    ASSERT_TRUE(window.ok());
    panel().SetBrowser(&browser);
    panel().ShowConsoleMode();
    panel().InputLine().SetFocus();
    // With the debugger off, Enter is answered by a notice, so the transcript shows whether a line
    // was evaluated without a script engine running.
    DisableDebugger(true);
  }
  // A Shift key left down by a failed assertion would otherwise change what Tab does in the next
  // test.
  void TearDown() override { HoldShift(false); }

  CDialogPanelInfo& panel() { return window.panel(); }
  CEditConsole& input() { return panel().InputLine(); }
  void DisableDebugger(bool off) { CRegistrySettings(kSettingsBasePath).WriteInt(off ? 1 : 0, kOptionsSection, kDisableDebuggerValue); }
  static void HoldShift(bool down) {
    // The key goes to the focused window, or to none if nothing has the focus, and pumping lets it
    // be handled before the next Press.
    ombrix::user::InjectKey(CWnd::GetFocus() ? CWnd::GetFocus()->m_hWnd : nullptr, VK_SHIFT, down);
    PanelWindow::Pump();
  }
  // Hands the key to the panel directly, as a browser does before its own handling. S_OK means the
  // panel took the key and S_FALSE leaves it to the browser.
  HRESULT Press(WPARAM key) {
    MSG msg{};
    msg.hwnd = ::GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return panel().TranslateAccelerator(&msg);
  }
  // Types text into the line and enters it; the immediate notice comes back posted.
  void Enter(const std::u16string& text) {
    // The text is replaced, not appended to. Pumping at the end delivers the posted notice, and
    // until then the line stays disabled and could not take the next entry.
    input().SetWindowText(text.c_str());
    EXPECT_EQ(Press(VK_RETURN), S_OK);
    PanelWindow::Pump();
  }
  std::u16string Transcript() { return VisibleText(panel().ConsoleView()); }

  // Declared first, so the isolated settings are in place before the panel window is made and
  // outlast it.
  ombrix::test::IsolatedMachine machine;
  PanelWindow window;
  ombrix::test::WebBrowserOnStack browser;
};

TEST_F(InputLine, UpAndDownWalkTheHistoryAndStopAtItsEnds) {
  for (const char16_t* text : {u"A", u"B", u"C"}) Enter(text);
  ASSERT_EQ(panel().History(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
  struct Step {
    WPARAM key;
    const char16_t* shown;
    int index;
  };
  // With three entries the index runs from 0 to 2, and -1 means that no entry is shown. The first
  // Up goes to the newest at 2, further Ups stop at 0, and Down past 2 empties the line and
  // returns to -1, from where Up starts at the newest again.
  const Step steps[] = {
      {VK_UP, u"C", 2},  {VK_UP, u"B", 1},   {VK_UP, u"A", 0},   {VK_UP, u"A", 0},
      {VK_DOWN, u"B", 1}, {VK_DOWN, u"C", 2}, {VK_DOWN, u"", -1}, {VK_DOWN, u"", -1},
      {VK_UP, u"C", 2},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Press(step.key), S_OK);
    EXPECT_EQ(Text(input()), step.shown) << (step.key == VK_UP ? "up" : "down") << " to " << step.index;
    EXPECT_EQ(panel().HistoryIndex(), step.index);
    if (step.index >= 0) {
      // Starting at -1 makes a selection that was never filled in fail the check. For a one-letter
      // entry both ends must be 1.
      int start = -1, end = -1;
      input().GetSel(start, end);
      EXPECT_EQ(start, static_cast<int>(std::u16string(step.shown).size())) << "the caret after the text";
      EXPECT_EQ(end, start);
    }
  }
}

TEST_F(InputLine, EnterRecordsEveryLineAlsoEmptyOrRepeatedAndEvaluatesOnlyText) {
  Enter(u"x");
  Enter(u"x");
  // Taken after the two lines with text, so anything the empty line printed would show up as a
  // difference.
  const std::u16string before = Transcript();
  Enter(u"");
  EXPECT_EQ(panel().History(), (std::vector<std::u16string>{u"x", u"x", u""}));
  EXPECT_EQ(panel().HistoryIndex(), -1);
  EXPECT_EQ(Transcript(), before) << "an empty line evaluates nothing";
  EXPECT_TRUE(input().IsWindowEnabled());
}

TEST_F(InputLine, EnterWithoutABrowserRecordsTheLineButEvaluatesNothing) {
  panel().ReleaseBrowser();
  const std::u16string before = Transcript();
  Enter(u"1");
  EXPECT_EQ(panel().History().size(), 1u);
  EXPECT_EQ(Transcript(), before);
  EXPECT_TRUE(input().IsWindowEnabled());
  // Nothing was evaluated, so the text stays in the line, unlike an answered entry, which leaves
  // it empty.
  EXPECT_EQ(Text(input()), u"1");
}

TEST_F(InputLine, TabMovesBetweenTheConsolesControlsOnlyInConsoleMode) {
  struct Case {
    bool console;
    bool shift;
    HWND from;
    HRESULT answer;
    HWND to;
  };
  HWND line = input().m_hWnd;
  HWND view = panel().ConsoleView().m_hWnd;
  HWND source = panel().SourceView().m_hWnd;
  // Tab goes forward from the view to the line and Shift+Tab goes back. At either end, and in
  // source mode, the answer is S_FALSE and the focus stays put, so the browser can move it out of
  // the panel.
  const Case cases[] = {
      {true, false, view, S_OK, line},      {true, true, line, S_OK, view},
      {true, false, line, S_FALSE, line},   {true, true, view, S_FALSE, view},
      {false, false, source, S_FALSE, source}, {false, true, source, S_FALSE, source},
  };
  for (const Case& c : cases) {
    c.console ? panel().ShowConsoleMode() : panel().ShowSourceMode();
    // The focus is set after the mode switch and before Shift, since both HoldShift and Press send
    // their key to the focused window.
    SetFocus(c.from);
    HoldShift(c.shift);
    EXPECT_EQ(Press(VK_TAB), c.answer) << c.console << c.shift;
    EXPECT_EQ(GetFocus(), c.to) << c.console << c.shift;
    HoldShift(false);
  }
}

TEST_F(InputLine, OtherKeysAndMessagesAreTranslatedAndDispatched) {
  MSG character{};
  character.hwnd = input().m_hWnd;
  character.message = WM_CHAR;
  character.wParam = u'q';
  // The panel dispatches the message itself and then reports it as handled, so the letter is in
  // the line without any pumping.
  EXPECT_EQ(panel().TranslateAccelerator(&character), S_OK);
  EXPECT_EQ(Text(input()), u"q");
  EXPECT_EQ(Press(VK_UP), S_OK) << "Up with an empty history is passed on";
  EXPECT_EQ(Text(input()), u"q");
}

TEST_F(InputLine, WithTheDebuggerSwitchedOffEnterPrintsThePairWithTheFirstNotice) {
  Enter(u"document.title");
  const std::u16string transcript = Transcript();
  // The first entry is number 1, and the entered text and its answer are each indented by four
  // blanks under their headings.
  EXPECT_NE(transcript.find(u"In [1]=\n    document.title\nOut[1]=\n    " + kDisabledNotice + u"\n"),
            std::u16string::npos)
      << ombrix::WideToUtf8(transcript);
  EXPECT_EQ(Text(input()), u"");
  EXPECT_TRUE(input().IsWindowEnabled());
  EXPECT_EQ(::GetFocus(), input().m_hWnd);
  EXPECT_NE(panel().ConsoleView().SendMessage(EM_GETAUTOURLDETECT), 0) << "addresses in notices are links";
}

TEST_F(InputLine, WithTheDebuggerNotConnectedTheNoticeNamesTheContactAddressSetting) {
  // Undoes the setting made in SetUp. If it stayed on, the disabled notice would be printed in
  // place of this one.
  DisableDebugger(false);
  CRegistrySettings(kSettingsBasePath).WriteString(u"mailto:panel-test@example.org", kEndpointsSection, u"ContactAddress");
  Enter(u"1");
  const std::u16string expected =
      u"The Ombrix Debugger could not connect to IE instance yet. Be sure to have unchecked the \"Disable Script "
      u"Debugging (Internet Explorer)\" in the IE options. If yes, do not hesitate to contact us at "
      u"mailto:panel-test@example.org to report the problem.";
  // Checking the setting by itself tells a value that was not read back from a notice that was
  // worded wrongly.
  EXPECT_EQ(ReadEndpointSettings().ContactAddress, u"mailto:panel-test@example.org");
  EXPECT_NE(Transcript().find(u"Out[1]=\n    " + expected + u"\n"), std::u16string::npos)
      << ombrix::WideToUtf8(Transcript());
}

TEST_F(InputLine, TheLineStaysDisabledUntilTheAnswerArrives) {
  input().SetWindowText(u"2");
  // Press is used instead of Enter because Enter pumps, which would deliver the notice before the
  // disabled state could be seen.
  EXPECT_EQ(Press(VK_RETURN), S_OK);
  EXPECT_FALSE(input().IsWindowEnabled()) << "the notice is still on its way";
  PanelWindow::Pump();
  EXPECT_TRUE(input().IsWindowEnabled());
}

}  // namespace
