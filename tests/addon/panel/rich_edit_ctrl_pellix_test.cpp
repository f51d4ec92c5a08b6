/*
 * Exercises the panel's rich edit view: its hidden unwrapped copy of the text, the line number
 * gutter, word wrap and the context menu. The view's own control counts visual lines, so the
 * shadow copy is what relates them to real lines, and many tests compare the two. A test calls
 * Make to bind the view to a fresh control and then checks positions, painted pixels or menu
 * states. Menu tests need a second thread, because an open menu holds the one that showed it.
 */
#include "addon/panel/rich_edit_ctrl_pellix.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "addon/module/module_helpers.h"
#include "addon/panel/rich_edit_gutter.h"
#include "platform/base/global_memory.h"
#include "platform/controls/menu.h"
#include "platform/controls/popup_menu.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/clipboard.h"
#include "platform/user/input.h"
#include "platform/user/window_tree.h"
#include "addon/res/rich_edit_menu_ids.h"
#include "tests/support/resource_module_scope.h"

namespace {

std::u16string Lines(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += (i ? u"\r\nline " : u"line ") + LineNumberText(i + 1);
  return text;
}

std::u16string TextOf(HWND window) {
  // One extra character leaves room for the terminating zero, and the second resize trims the
  // string to the length that was really copied.
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

class PellixView : public ::testing::Test {
 protected:
  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
  void SetUp() override {
    // A fixed-pitch font gives all digits the same width, so the gutter width depends on how many
    // digits there are and not on which ones.
    font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier New");
    parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  // Destroying the parent takes the edit control with it while the view and the font, both
  // members, still exist.
  void TearDown() override { DestroyWindow(parent); }

  // A view bound to a control made elsewhere, as from a dialog template.
  void Make(int width = 300, int height = 200) {
    // The control is read-only and has no border, so its client area equals the size passed in,
    // which later tests rely on.
    HWND edit = CreateWindowExW(0, RICHEDIT_CLASSA, u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0, width,
                                height, parent, nullptr, nullptr, nullptr);
    // A failure here leaves Make but not the test that called it.
    ASSERT_TRUE(view.SubclassWindow(edit));
    view.SetFont(&font);
    view.LimitText(500000);
  }
  // Measures with the same font as the view, so the expected gutter width follows the font that is
  // really in use instead of a fixed number.
  int TextWidth(const std::u16string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }
  // The formatting rectangle is where the control lays out its text, so its left edge tells how
  // much room the gutter takes.
  RECT FormatRect() {
    RECT rect{};
    view.GetRect(&rect);
    return rect;
  }

  CFont font;
  HWND parent = nullptr;
  CRichEditCtrlPellix view;
};

TEST_F(PellixView, SetUpKeepsTheSelectionAndMakesAHiddenUnwrappedShadow) {
  Make();
  EXPECT_NE(view.SendMessage(EM_GETOPTIONS) & ECO_NOHIDESEL, 0);
  const CRichEditCtrl* shadow = view.Shadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(GetParent(*shadow), view.m_hWnd);
  EXPECT_EQ(GetDlgCtrlID(*shadow), 1);
  EXPECT_FALSE(IsWindowVisible(*shadow));
  // In a view 300 pixels wide, 2000 letters would need many visual lines, so a count of one proves
  // that the shadow ignores the width.
  const std::u16string longLine(2000, u'x');
  view.SetRtfText(longLine);
  EXPECT_EQ(shadow->GetLineCount(), 1) << "the shadow never wraps";
  EXPECT_EQ(TextOf(*shadow), longLine) << "and holds more than the default limit";

  // The handle is kept now because Shadow() gives null once the view is destroyed, and the test
  // still has to see that the window itself is gone.
  HWND shadowWindow = *shadow;
  view.DestroyWindow();
  EXPECT_EQ(view.Shadow(), nullptr);
  EXPECT_FALSE(IsWindow(shadowWindow));
}

TEST_F(PellixView, ACreatedViewSetsItselfUpToo) {
  CRichEditCtrlPellix created;
  // Create goes another way than the SubclassWindow call in Make, and both have to end with the
  // same set-up.
  ASSERT_TRUE(created.Create(RICHEDIT_CLASSA, u"", WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 100, 100), CWnd::FromHandle(parent), 7));
  EXPECT_NE(created.Shadow(), nullptr);
  EXPECT_NE(created.SendMessage(EM_GETOPTIONS) & ECO_NOHIDESEL, 0);
}

TEST_F(PellixView, TheShadowHoldsThePlainTextOfEveryContent) {
  Make();
  // The first content is read as rich text: its marks vanish, each \par becomes a line break, and
  // of the two blanks after \cf0 one ends the mark while the other stays as text. The other
  // contents are kept literally, including characters outside the ANSI code page.
  const struct {
    std::u16string content;
    std::u16string plain;
  } cases[] = {
      {u"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1 var\\cf0  x;\\par y = 1;\\par}", u"var x;\r\ny = 1;\r\n"},
      {u"plain\r\ntext", u"plain\r\ntext"},
      {u"caf\u00e9", u"caf\u00e9"},
      {u"smile \U0001F600 \u4e2d\r\nnext", u"smile \U0001F600 \u4e2d\r\nnext"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    view.SetRtfText(c.content);
    EXPECT_EQ(TextOf(*view.Shadow()), c.plain);
    LONG start = -1, end = -1;
    view.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0) << "the caret goes to the start";
  }
}

TEST_F(PellixView, TheGutterIsAsWideAsTheDigitsOfTheLineCount) {
  Make();
  view.ShowLines(true);
  const struct {
    int lines;
    int digits;
  } steps[] = {{9, 1}, {10, 2}, {9, 1}, {99, 2}, {100, 3}, {1, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.lines << " lines");
    view.SetRtfText(Lines(step.lines));
    EXPECT_EQ(view.GutterDigits(), step.digits);
    // The text starts after the widest number and the gap: with 100 lines that is the width of
    // "100" plus kGutterGap.
    EXPECT_EQ(FormatRect().left, TextWidth(LineNumberText(step.lines)) + kGutterGap);
  }
  view.ShowLines(false);
  EXPECT_EQ(view.GutterDigits(), 0);
  EXPECT_EQ(FormatRect().left, 0) << "the whole client area again";
}

TEST_F(PellixView, TheGutterIsResizedOnlyWhenTheDigitsChange) {
  Make();
  view.SetRtfText(Lines(10));
  view.ShowLines(true);
  const LONG twoDigits = FormatRect().left;
  // Widening the font changes nothing while the count keeps its two digits.
  CFont wide;
  wide.CreateFont(-28, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier New");
  view.SetFont(&wide);
  // Going from 10 to 42 lines keeps two digits, so the old width stays although the font is now
  // twice as high. The step to 420 needs a third digit and forces a new measurement.
  view.SetRtfText(Lines(42));
  EXPECT_EQ(FormatRect().left, twoDigits);
  view.SetRtfText(Lines(420));
  EXPECT_GT(FormatRect().left, twoDigits);
  // The wide font ends with this test, before the view's window does, so the view is given the
  // fixture's font again.
  view.SetFont(&font);
}

TEST_F(PellixView, TheTextFollowsTheWindowSizeWithOrWithoutTheGutter) {
  Make(300, 200);
  view.SetRtfText(Lines(12));
  view.ShowLines(true);
  const LONG gutterEdge = FormatRect().left;
  // An edge beyond the gap alone shows that a number's width was really reserved.
  ASSERT_GT(gutterEdge, kGutterGap);
  const struct {
    bool lines;
    int width, height;
  } steps[] = {{true, 380, 250}, {true, 200, 120}, {false, 260, 180}, {false, 300, 200}};
  for (const auto& step : steps) {
    // The gutter is switched before the resize, so the rectangle checked below is the one the view
    // set while handling its new size.
    view.ShowLines(step.lines);
    view.MoveWindow(0, 0, step.width, step.height);
    const RECT rect = FormatRect();
    EXPECT_EQ(rect.left, step.lines ? gutterEdge : 0);
    EXPECT_EQ(rect.right, step.width);
    EXPECT_EQ(rect.bottom, step.height);
  }
}

// Black pixels of the band [top, top + height) of the gutter.
std::vector<bool> Ink(HDC dc, int left, int right, int top, int height) {
  // Pixels are listed row by row, so two bands compare equal only when they have the same size and
  // the same black pixels in the same places.
  std::vector<bool> ink;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < right; ++x) ink.push_back(GetPixel(dc, x, y) == RGB(0, 0, 0));
  return ink;
}

TEST_F(PellixView, AWrappedLineIsNumberedOnItsFirstVisualLineOnly) {
  Make(220, 200);
  view.SetWordWrap(true);
  view.ShowLines(true);
  // A first line long enough for three visual lines, then a second line.
  std::u16string first = u"word";
  // Words are added until the text fills four visual lines, which avoids assuming how many fit a
  // line. The guard ends the loop if wrapping never happens, and the assertions after it then
  // fail.
  for (int guard = 0; guard < 200; ++guard) {
    view.SetRtfText(first + u"\r\nsecond");
    if (view.GetLineCount() >= 4) break;
    first += u" word";
  }
  ASSERT_EQ(view.GetLineCount(), 4);
  ASSERT_EQ(view.Shadow()->GetLineCount(), 2);

  RECT client{};
  view.GetClientRect(&client);
  RECT gutter = client;
  // The numbers are painted in the part left of the gap, so the gap is taken off the text's left
  // edge.
  gutter.right = FormatRect().left - kGutterGap;
  std::vector<int> tops;
  // The qualified call reaches the base class, which counts visual lines. The view's own LineIndex
  // counts unwrapped lines while wrapping is on and would give the wrong positions here.
  for (int line = 0; line < 4; ++line) tops.push_back(view.PosFromChar(static_cast<UINT>(view.CRichEditCtrl::LineIndex(line))).y);
  const std::vector<GutterNumber> expected = {{tops[0], 1}, {tops[3], 2}};
  EXPECT_EQ(VisibleGutterNumbers(view, *view.Shadow(), true, client, gutter), expected);

  // On the screen: "1" beside the first visual line, nothing beside the next two, "2" after.
  HBITMAP picture = ombrix::gdi::CaptureWindow(view);
  ASSERT_NE(picture, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  const int height = tops[1] - tops[0];
  ASSERT_GT(height, 0);
  // The band beside a continuation line must still have the gutter's background, which tells an
  // empty band from an unpainted one.
  EXPECT_EQ(GetPixel(dc, gutter.left + 1, tops[1] + 1), kGutterColour);
  // Paints one number alone on a surface the size of a band, so the screen is compared with the
  // gutter's own drawing and not with stored pixels.
  const auto reference = [&](int number) {
    HDC drawn = CreateCompatibleDC(nullptr);
    HBITMAP surface = CreateBitmap(gutter.right - gutter.left, height, 1, 32, nullptr);
    HGDIOBJ previous = SelectObject(drawn, surface);
    PaintGutter(drawn, {0, 0, gutter.right - gutter.left, height}, font, {{0, number}});
    std::vector<bool> ink = Ink(drawn, 0, gutter.right - gutter.left, 0, height);
    SelectObject(drawn, previous);
    DeleteObject(surface);
    DeleteDC(drawn);
    return ink;
  };
  const std::vector<bool> blank(static_cast<std::size_t>((gutter.right - gutter.left) * height), false);
  EXPECT_EQ(Ink(dc, gutter.left, gutter.right, tops[0], height), reference(1));
  EXPECT_EQ(Ink(dc, gutter.left, gutter.right, tops[1], height), blank);
  EXPECT_EQ(Ink(dc, gutter.left, gutter.right, tops[2], height), blank);
  EXPECT_EQ(Ink(dc, gutter.left, gutter.right, tops[3], height), reference(2));
  // If the two pictures were equal, the comparisons above could not tell a wrong number from the
  // right one.
  EXPECT_NE(reference(1), reference(2));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
}

TEST_F(PellixView, WithoutWrappingEveryVisualLineHasItsNumber) {
  Make(300, 60);
  view.ShowLines(true);
  view.SetRtfText(Lines(30));
  // Scrolling down five lines puts the line with index 5 at the top, and its number is 6.
  view.LineScroll(5);
  RECT client{};
  view.GetClientRect(&client);
  RECT gutter = client;
  gutter.right = FormatRect().left - kGutterGap;
  const std::vector<GutterNumber> numbers = VisibleGutterNumbers(view, *view.Shadow(), false, client, gutter);
  // Has to stop the test here, since front() and back() on an empty list are undefined.
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front().number, 6) << "from the first visible line on";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(numbers[i].number, 6 + static_cast<int>(i));
    EXPECT_LE(numbers[i].top, gutter.bottom);
  }
  EXPECT_LT(numbers.back().number, 30) << "stops below the gutter";
}

TEST_F(PellixView, LineIndexCountsUnwrappedLinesWhenWrapping) {
  Make(150, 200);
  const std::u16string first = u"alpha beta gamma delta epsilon zeta eta theta iota kappa";
  view.SetRtfText(first + u"\r\nsecond\r\nthird");
  // The control counts a line break as one character although the text was given with two. The
  // first line has 56 characters, so the second starts at 57, and the third starts 6 + 1 = 7 later
  // at 64.
  const auto secondStart = static_cast<int>(first.size()) + 1;
  const struct {
    bool wrap;
    int line;
    int expected;  // -1: the control's own line start
  } cases[] = {{true, 0, 0}, {true, 1, secondStart}, {true, 2, secondStart + 7}, {false, 1, -1}, {false, 2, -1}};
  // With wrapping on, the answer comes from the unwrapped text. With wrapping off, it has to equal
  // what the control itself says.
  for (const auto& c : cases) {
    view.SetWordWrap(c.wrap);
    EXPECT_EQ(view.IsWordWrap(), c.wrap);
    const int own = view.CRichEditCtrl::LineIndex(c.line);
    EXPECT_EQ(view.LineIndex(c.line), c.expected < 0 ? own : c.expected) << c.line;
  }
  view.SetWordWrap(true);
  EXPECT_GT(view.GetLineCount(), 3) << "the first line wraps";

  // Characters beyond the ANSI code page keep the positions of both copies alike.
  view.SetRtfText(u"x = '\U0001F600 \u4e2d';\r\ny();");
  // The text before the break takes 11 units, the emoji counting as two, and the break adds one,
  // which gives 12.
  EXPECT_EQ(view.LineIndex(1), 12);
}

TEST_F(PellixView, VisibleLineCountIsTheClientHeightInLines) {
  Make(300, 100);
  view.SetRtfText(u"only");
  // A single line counts as 1 even though the client area has room for more.
  EXPECT_EQ(view.VisibleLineCount(), 1);
  view.SetRtfText(Lines(20));
  // The height is the distance between the tops of the first two lines, so it follows the font the
  // control really uses.
  const int lineHeight = view.PosFromChar(static_cast<UINT>(view.CRichEditCtrl::LineIndex(1))).y - view.PosFromChar(0).y;
  ASSERT_GT(lineHeight, 0);
  // The division drops a line that is partly visible: at a height of 16 pixels, 100 / 16 gives 6.
  EXPECT_EQ(view.VisibleLineCount(), 100 / lineHeight);
}

// The context menu as an operator sees it: each item's checked and greyed state, then a choice
// (0 dismisses the menu).
struct MenuSeen {
  bool copyGrey = false, selectAllGrey = false, wrapChecked = false, wrapGrey = false, linesChecked = false, linesGrey = false;
  bool operator==(const MenuSeen&) const = default;
};

// Opens the menu on this thread and works it from a second one, then returns the item states as
// they were before the choice took effect.
MenuSeen OpenContextMenu(CRichEditCtrlPellix& view, UINT choice) {
  MenuSeen seen;
  std::thread operatorThread([&] {
    HWND shown = nullptr;
    // Looks for the menu every 5 milliseconds and gives up after about five seconds, so a menu
    // that never opens fails the test.
    for (int waited = 0; waited < 5000 && !shown; waited += 5) {
      shown = FindWindowW(kPopupMenuClass, nullptr);
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(shown, nullptr);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0));
    const auto state = [menu](UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); };
    seen.copyGrey = state(ID_REDIT_COPY) & MF_GRAYED;
    seen.selectAllGrey = state(ID_REDIT_SELECTALL) & MF_GRAYED;
    seen.wrapChecked = state(ID_REDIT_WORDWRAP) & MF_CHECKED;
    seen.wrapGrey = state(ID_REDIT_WORDWRAP) & MF_GRAYED;
    seen.linesChecked = state(ID_REDIT_SHOWLINES) & MF_CHECKED;
    seen.linesGrey = state(ID_REDIT_SHOWLINES) & MF_GRAYED;
    // Escape also follows a choice that was refused, as for a greyed item. Without it the menu
    // would stay open and the call below would not return.
    if (!choice || !ombrix::controls::ChooseMenuItem(shown, choice)) ombrix::user::InjectKey(shown, VK_ESCAPE, true);
  });
  view.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(20, 10));
  // The thread writes into seen, so it must have ended before the result is read.
  operatorThread.join();
  return seen;
}

TEST_F(PellixView, TheContextMenuOffersWhatTheStateAllows) {
  Make();
  const struct {
    const char* name;
    std::u16string content;
    LONG selFrom, selTo;
    bool console;  // the console view's variant
    MenuSeen expected;
  } cases[] = {
      {"an empty control", u"", 0, 0, false, {true, true, false, false, false, false}},
      {"text without a selection", u"some text", 2, 2, false, {true, false, false, false, false, false}},
      {"a selection", u"some text", 0, 4, false, {false, false, false, false, false, false}},
      {"the console view", u"some text", 0, 4, true, {false, false, true, true, false, true}},
      {"the empty console view", u"", 0, 0, true, {true, true, true, true, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The console variant takes both switches away from the user, yet SetWordWrap still works from
    // code. That is why wrapping is expected to be both checked and greyed there.
    view.EnableMenuSwitches(!c.console, !c.console);
    view.SetWordWrap(c.console);
    view.SetRtfText(c.content);
    view.SetSel(c.selFrom, c.selTo);
    EXPECT_EQ(OpenContextMenu(view, 0), c.expected);
  }
}

TEST_F(PellixView, TheContextMenuCommandsAct) {
  Make();
  view.SetRtfText(u"first line\r\nsecond");
  view.SetSel(0, 5);
  OpenContextMenu(view, ID_REDIT_COPY);
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto* copied = static_cast<const WCHAR*>(GlobalLock(static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT))));
  // The string is copied while the clipboard is open, because the memory belongs to the clipboard.
  // Missing data reads as empty text and fails the comparison.
  EXPECT_EQ(std::u16string(copied ? copied : u""), u"first");
  CloseClipboard();

  OpenContextMenu(view, ID_REDIT_SELECTALL);
  LONG start = -1, end = -1;
  view.GetSel(start, end);
  EXPECT_EQ(start, 0);
  // "first line" has 10 characters, the break counts as one and "second" has 6, which makes 17.
  EXPECT_EQ(end, 17);

  // The returned state is from before the click, so the new check mark shows up in the next call,
  // which in turn makes its own choice.
  const MenuSeen before = OpenContextMenu(view, ID_REDIT_WORDWRAP);
  EXPECT_FALSE(before.wrapChecked);
  EXPECT_TRUE(view.IsWordWrap());
  EXPECT_TRUE(OpenContextMenu(view, ID_REDIT_SHOWLINES).wrapChecked);
  EXPECT_TRUE(view.IsShowLines());
  EXPECT_EQ(view.GutterDigits(), 1);
  EXPECT_TRUE(OpenContextMenu(view, ID_REDIT_SHOWLINES).linesChecked);
  EXPECT_FALSE(view.IsShowLines());

  // Both items are now greyed while wrapping is still on from the earlier choice, so a click that
  // got through would turn it off.
  view.EnableMenuSwitches(false, false);
  OpenContextMenu(view, ID_REDIT_WORDWRAP);
  EXPECT_TRUE(view.IsWordWrap()) << "a greyed item cannot be chosen";
}

}  // namespace
