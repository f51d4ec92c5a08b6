// The panel window: its toolbars, its two modes, its layout (this program reports no browser
// version, so it lays out as before version 7), where the focus counts as the panel's, and
// the input line's prompt and cue banner.
#include "addon/panel/dialog_panel_info.h"

#include <gtest/gtest.h>

#include <string>

#include "addon/module/module_helpers.h"
#include "platform/base/text_conversion.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/image_list.h"
#include "platform/controls/toolbar.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tests/addon/panel/panel_layout_cases.h"
#include "tests/support/panel_window.h"

namespace {

using ombrix::test::PanelWindow;

// Looks the button up by command id, not by position, because TBIF_BYINDEX is not in the mask. The
// buffer starts zeroed, so a button without text, or a lookup that fails, reads as an empty
// string.
std::u16string ButtonText(HWND toolbar, int command) {
  char16_t text[128] = {};
  TBBUTTONINFOW info{};
  // The toolbar goes by this size to tell which form of the structure it was given, so it must be
  // set before the message is sent.
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT;
  info.pszText = text;
  info.cchText = 128;
  SendMessageW(toolbar, TB_GETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
  return text;
}

// GoogleTest makes a new fixture for each test, so a mode or size set in one test does not reach
// the next. The thread's key state is not part of the fixture and has to be put back by hand.
class Panel : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use the panel without
  // checking the window again.
  void SetUp() override { ASSERT_TRUE(window.ok()); }
  CDialogPanelInfo& panel() { return window.panel(); }
  // IsWindowVisible also looks at the ancestors, so a true answer needs the panel and the windows
  // above it to be shown too.
  bool Visible(UINT id) { return IsWindowVisible(GetDlgItem(panel().m_hWnd, static_cast<int>(id))); }

  PanelWindow window;
};

TEST_F(Panel, TheMainToolbarHasItsFiveButtonsWithSourceChecked) {
  CToolBarCtrl& toolbar = panel().MainToolbar();
  EXPECT_EQ(toolbar.GetDlgCtrlID(), static_cast<int>(kPanelMainToolbar));
  // Fatal, because the loop below reads positions 0 to 4.
  ASSERT_EQ(toolbar.GetButtonCount(), 5);
  struct Expected {
    UINT command;
    int image;
    BYTE style;
    const char16_t* text;
  };
  // Rows stand in toolbar order. The separator is therefore at position 3, which the width check
  // below relies on, and image 3 is used by no button: Clear takes 4.
  const Expected buttons[] = {
      {kPanelSourceCommand, 0, BTNS_CHECK | BTNS_AUTOSIZE, u"Source"},
      {kPanelConsoleCommand, 1, BTNS_CHECK | BTNS_AUTOSIZE, u"Console"},
      {kPanelMoreToolsCommand, 2, BTNS_AUTOSIZE, u"More tools..."},
      {kPanelSeparatorCommand, 0, BTNS_SEP, u""},
      {kPanelClearCommand, 4, BTNS_AUTOSIZE, u"Clear console"},
  };
  for (int index = 0; index < 5; ++index) {
    TBBUTTON button{};
    ASSERT_TRUE(SendMessageW(toolbar.m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)));
    const Expected& want = buttons[index];
    EXPECT_EQ(button.idCommand, static_cast<int>(want.command)) << index;
    // Compared whole, not by mask, so an additional style bit on a button fails the test.
    EXPECT_EQ(button.fsStyle, want.style) << index;
    // For a separator iBitmap holds a width, not an image index, so its image and text are left
    // out and its width is measured from its rectangle after the loop.
    if (want.style != BTNS_SEP) {
      EXPECT_EQ(button.iBitmap, want.image) << index;
      EXPECT_EQ(ButtonText(toolbar.m_hWnd, button.idCommand), want.text) << index;
    }
  }
  RECT separator{};
  ASSERT_TRUE(toolbar.GetItemRect(3, &separator));
  EXPECT_EQ(separator.right - separator.left, 10);
  EXPECT_TRUE(toolbar.IsButtonChecked(kPanelSourceCommand));
  EXPECT_FALSE(toolbar.IsButtonChecked(kPanelConsoleCommand));
  // The normal, hot and disabled lists must agree in size, since a button uses one image index for
  // all its states. Twelve images cover the highest index in the table above, 4.
  for (HIMAGELIST list : {toolbar.GetImageList(), toolbar.GetHotImageList(), toolbar.GetDisabledImageList()}) {
    ASSERT_NE(list, nullptr);
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(ImageList_GetImageCount(list), 12);
  }
}

TEST_F(Panel, TheProductToolbarHasOneDropDownButtonNamingTheVersion) {
  CToolBarCtrl& toolbar = panel().ProductToolbar();
  EXPECT_EQ(toolbar.GetDlgCtrlID(), static_cast<int>(kPanelProductToolbar));
  ASSERT_EQ(toolbar.GetButtonCount(), 1);
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(toolbar.m_hWnd, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  EXPECT_EQ(button.idCommand, static_cast<int>(kPanelProductCommand));
  EXPECT_EQ(button.fsStyle, BTNS_WHOLEDROPDOWN);
  // The expected text is built from the module's own version, so a new version number needs no
  // change here.
  EXPECT_EQ(ButtonText(toolbar.m_hWnd, button.idCommand), u"Ombrix Version " + GetModuleVersionText());
  const auto styles = static_cast<DWORD>(SendMessageW(toolbar.m_hWnd, TB_GETEXTENDEDSTYLE, 0, 0));
  // Masked to the two styles that matter, so further extended styles on the toolbar do not fail
  // the test.
  EXPECT_EQ(styles & (TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS),
            TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
}

TEST_F(Panel, EachModeShowsItsControlsChecksItsButtonAndSetsClearConsole) {
  struct Mode {
    UINT command;
    int viewMode;
    bool console;
  };
  // Clicked in both orders, so that each mode is reached from the other.
  for (const Mode mode : {Mode{kPanelConsoleCommand, ViewConsole, true}, Mode{kPanelSourceCommand, ViewSource, false},
                          Mode{kPanelConsoleCommand, ViewConsole, true}}) {
    // A high word of 0 in wParam and the toolbar's handle in lParam are what a toolbar click
    // sends. As the message goes straight to the panel and the toolbar itself sees no click, the
    // check marks tested below have to be set by the panel, not by the toolbar's own toggling.
    panel().SendMessage(WM_COMMAND, mode.command, reinterpret_cast<LPARAM>(panel().MainToolbar().m_hWnd));
    EXPECT_EQ(panel().ViewMode(), mode.viewMode);
    EXPECT_EQ(Visible(kPanelConsoleView), mode.console);
    EXPECT_EQ(Visible(kPanelInputLine), mode.console);
    EXPECT_EQ(Visible(kPanelSourceView), !mode.console);
    EXPECT_EQ(Visible(kPanelErrorTree), !mode.console);
    EXPECT_EQ(Visible(kPanelDocumentList), !mode.console);
    EXPECT_EQ(panel().MainToolbar().IsButtonChecked(kPanelConsoleCommand), mode.console);
    EXPECT_EQ(panel().MainToolbar().IsButtonChecked(kPanelSourceCommand), !mode.console);
    // Clear console is usable in console mode only, so its enabled state follows the mode like the
    // visibility of the controls does.
    EXPECT_EQ(panel().MainToolbar().IsButtonEnabled(kPanelClearCommand), mode.console);
  }
}

TEST_F(Panel, TheFirstLayoutChoosesSourceMode) {
  // No mode has been chosen by the test yet, so what is read here is the state left by creating
  // the window.
  EXPECT_EQ(panel().ViewMode(), ViewSource);
  EXPECT_FALSE(Visible(kPanelConsoleView));
  EXPECT_FALSE(panel().MainToolbar().IsButtonEnabled(kPanelClearCommand));
  panel().ShowConsoleMode();
  // Resizing is what asks for another layout. It comes after the switch to console mode, so a
  // layout that chose the mode each time would bring Source back and fail the next check.
  panel().MoveWindow(0, 0, 700, 250);
  EXPECT_EQ(panel().ViewMode(), ViewConsole) << "only the first layout sets the mode";
}

// Alone this program reports no browser version (older than 7); after one of its in-host tests
// the process has the host's version, which the add-on keeps for the process's life.
TEST_F(Panel, LaysOutEveryControlInBothModesForTheProcesssBrowserVersion) {
  // The table is picked from the version the process reports at this moment, and both modes are
  // then held to that same table.
  const auto& layout = IsBrowserVersion7OrLater() ? ombrix::test::kLayoutFrom7 : ombrix::test::kLayoutBefore7;
  ombrix::test::ExpectLayout(panel().m_hWnd, layout);
  panel().ShowConsoleMode();
  ombrix::test::ExpectLayout(panel().m_hWnd, layout);
}

// (The panel itself never keeps the focus: a dialog hands it to its first control.)
TEST_F(Panel, TheFocusIsThePanelsInItsEditsButNotInTheTreeListOrToolbars) {
  // Console mode hides the source view, the error tree and the document list, yet they are in the
  // table below: a hidden window can still be given the focus, and the answer depends on which
  // window has it, not on what is shown.
  panel().ShowConsoleMode();
  struct Case {
    HWND window;
    HRESULT expected;
  };
  const Case cases[] = {
      {panel().InputLine().m_hWnd, S_OK},
      {panel().ConsoleView().m_hWnd, S_OK},
      {panel().SourceView().m_hWnd, S_OK},
      {panel().ErrorTree().m_hWnd, S_FALSE},
      {panel().DocumentList().m_hWnd, S_FALSE},
      {panel().MainToolbar().m_hWnd, S_FALSE},
      {window.parent(), S_FALSE},
  };
  for (const Case& c : cases) {
    SetFocus(c.window);
    // Fatal, because if the focus had not landed on this window, HasFocus would be answering for a
    // different one.
    ASSERT_EQ(GetFocus(), c.window);
    EXPECT_EQ(panel().HasFocus(), c.expected) << c.window;
  }
  // With null no window of the thread has the focus, which must count as not the panel's.
  SetFocus(nullptr);
  EXPECT_EQ(panel().HasFocus(), S_FALSE);
}

TEST_F(Panel, ActivationMovesTheFocusByModeAndShift) {
  struct Case {
    bool console;
    bool shift;
    HWND target;
  };
  // Shift makes a difference in console mode only: without it the focus goes to the console view,
  // with it to the input line. In source mode both rows lead to the source view.
  const Case cases[] = {
      {false, false, panel().SourceView().m_hWnd},
      {false, true, panel().SourceView().m_hWnd},
      {true, false, panel().ConsoleView().m_hWnd},
      {true, true, panel().InputLine().m_hWnd},
  };
  for (const Case& c : cases) {
    c.console ? panel().ShowConsoleMode() : panel().ShowSourceMode();
    // The focus is parked outside the panel first. Rows one and two share a target, so without
    // this the second would pass even if UIActivate did nothing.
    SetFocus(window.parent());
    // The key state is what the thread last read from its input.
    ombrix::user::InjectKey(panel().m_hWnd, VK_SHIFT, c.shift);
    PanelWindow::Pump();
    EXPECT_EQ(panel().UIActivate(TRUE, nullptr), S_OK);
    EXPECT_EQ(GetFocus(), c.target) << c.console << c.shift;
    SetFocus(window.parent());
    EXPECT_EQ(panel().UIActivate(FALSE, nullptr), S_OK);
    EXPECT_EQ(GetFocus(), window.parent()) << "deactivation moves nothing";
  }
  // The last row leaves Shift down, and that state belongs to the thread, so it would carry over
  // into later tests if it were not released and pumped here.
  ombrix::user::InjectKey(panel().m_hWnd, VK_SHIFT, false);
  PanelWindow::Pump();
}

TEST_F(Panel, TheInputLineHasItsPromptItsMarginAndItsCueBanner) {
  panel().ShowConsoleMode();
  CEditConsole& input = panel().InputLine();
  // The prompt is a child of the edit itself, not of the panel, so it is looked up from the input
  // line's handle.
  HWND prompt = GetDlgItem(input.m_hWnd, static_cast<int>(kPromptId));
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(IsWindowVisible(prompt));
  EXPECT_NE(SendMessageW(prompt, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  // A bitmap static takes the size of its bitmap, 16 x 16, at the edit's top left.
  RECT rect{};
  GetWindowRect(prompt, &rect);
  POINT topLeft{rect.left, rect.top};
  // GetWindowRect answers in screen coordinates, so the corner is converted to the edit's client
  // area before it is compared with 0, 0.
  ScreenToClient(input.m_hWnd, &topLeft);
  EXPECT_EQ(topLeft.x, 0);
  EXPECT_EQ(topLeft.y, 0);
  EXPECT_EQ(rect.right - rect.left, 16);
  EXPECT_EQ(rect.bottom - rect.top, 16);
  // An edit may have margins of its own, so a plain one is measured for comparison. If its left
  // margin were 1, the input line's would have to be 17; the right margin, in the high word, must
  // be unchanged.
  HWND plain = CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 100, 20, window.parent(), nullptr, nullptr, nullptr);
  const auto own = static_cast<DWORD>(SendMessageW(plain, EM_GETMARGINS, 0, 0));
  DestroyWindow(plain);
  EXPECT_EQ(LOWORD(input.GetMargins()), 16 + LOWORD(own)) << "16 pixels more than an edit's own";
  EXPECT_EQ(HIWORD(input.GetMargins()), HIWORD(own));
  char16_t cue[64] = {};
  SendMessageW(input.m_hWnd, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64);
  EXPECT_EQ(std::u16string(cue), u"Enter script code to evaluate...");
}

TEST_F(Panel, BothViewsUseCourierNewAndTheConsoleWrapsWithoutLineNumbers) {
  EXPECT_TRUE(panel().ConsoleView().IsWordWrap());
  EXPECT_FALSE(panel().ConsoleView().IsShowLines());
  EXPECT_TRUE(panel().SourceView().IsShowLines());
  for (CRichEditCtrlPellix* view : {&panel().ConsoleView(), &panel().SourceView()}) {
    // WM_GETFONT hands out the font the control is using, so it is only described here and must
    // not be deleted.
    auto font = reinterpret_cast<HFONT>(view->SendMessage(WM_GETFONT));
    ASSERT_NE(font, nullptr);
    LOGFONTW described{};
    GetObjectW(font, sizeof described, &described);
    EXPECT_EQ(std::u16string(described.lfFaceName), u"Courier New");
    // A positive height asks GDI for a cell height of 14; a negative one would mean character
    // height and give a different size.
    EXPECT_EQ(described.lfHeight, 14);
    EXPECT_EQ(view->SendMessage(EM_GETLIMITTEXT), 500000);
  }
}

}  // namespace
