// Scrolling of multi-line "Edit" boxes: the messages that move the top line, the caret kept in
// view, and the scroll bar as a user sees and uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/edit_control.h"
#include "platform/controls/scroll_bar.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/window_position.h"
#include "tests/platform/controls/control_host.h"

using ombrix::test::ControlHost;

namespace {

constexpr int kId = 4100;
constexpr int kLines = 20;
// With two pixels of border on each side the inside is 196 by 80. LineDrawnAtTop() and the scroll
// bar tests reckon from this rectangle, so a box they look at must have this size.
constexpr RECT kPlace = {0, 0, 200, 84};

// Line i holds i + 1 letters, so the width of the ink on a row tells which line it is.
std::u16string NumberedText(int lines) {
  std::u16string text;
  // The break goes before each line but the first, so no empty line follows the text.
  // NumberedText(3) is x, xx and xxx with two breaks, 10 characters.
  for (int i = 0; i < lines; ++i) text += (i ? u"\r\n" : u"") + std::u16string(static_cast<std::size_t>(i + 1), u'x');
  return text;
}

// The window as drawn now, read pixel by pixel.
class WindowPicture {
 public:
  explicit WindowPicture(HWND window) : m_picture(ombrix::gdi::CaptureWindow(window)), m_dc(CreateCompatibleDC(nullptr)) {
    m_old = SelectObject(m_dc, m_picture);
  }
  ~WindowPicture() {
    // The bitmap must leave the device context first, since GDI does not delete a bitmap that is
    // still selected.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_picture);
  }
  WindowPicture(const WindowPicture&) = delete;
  WindowPicture& operator=(const WindowPicture&) = delete;
  COLORREF Pixel(POINT point) const { return GetPixel(m_dc, point.x, point.y); }
  int Count(RECT area, COLORREF colour) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) count += Pixel({x, y}) == colour;
    return count;
  }

 private:
  HBITMAP m_picture;
  HDC m_dc;
  HGDIOBJ m_old = nullptr;
};

// Each call captures the window anew and so sees its present state. To read many pixels of one
// state, keep a WindowPicture, as LineDrawnAtTop() does.
COLORREF PixelOf(HWND window, POINT point) { return WindowPicture(window).Pixel(point); }
int CountIn(HWND window, RECT area, COLORREF colour) { return WindowPicture(window).Count(area, colour); }

// A box of kLines lines with a known font, and what follows from its size.
class ScrollingBox {
 public:
  explicit ScrollingBox(DWORD style = WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL, RECT place = kPlace) {
    font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
    edit = host.add(WC_EDIT, u"", style, kId, place);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowTextW(edit, NumberedText(kLines).c_str());
    // The expected sizes are measured with the same font in a device context of the test's own, so
    // they do not depend on how the control measures its text.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    lineHeight = metrics.tmHeight;
    for (int letters = 1; letters <= kLines; ++letters) {
      SIZE size;
      GetTextExtentPoint32W(dc, std::u16string(static_cast<std::size_t>(letters), u'x').c_str(), letters, &size);
      widths.push_back(size.cx);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // The 4 is the border above and below, and the division drops a row that is partly visible. At
    // a line height of 15, 80 / 15 gives 5 rows, and last becomes 20 - 5 = 15, the top line when
    // the text's end is in the lowest whole row.
    visible = (place.bottom - place.top - 4) / lineHeight;
    last = kLines - visible;
  }
  ~ScrollingBox() {
    // The window goes first because it still uses the font.
    DestroyWindow(edit);
    DeleteObject(font);
  }
  int Top() const { return static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
  void ScrollTo(int line) { SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(line)), 0); }
  // The line drawn in the first row, told by the width of its ink; -1 if none matches.
  int LineDrawnAtTop() const {
    const WindowPicture picture(edit);
    int rightmost = -1;
    const int barLeft = (kPlace.right - kPlace.left) - 2 - GetSystemMetrics(SM_CXVSCROLL);
    for (int y = 2; y < 2 + lineHeight; ++y)
      for (int x = 2; x < barLeft; ++x) {
        const COLORREF colour = picture.Pixel({x, y});
        // Both colours count as background, so the scan works whichever of them fills the box.
        if (colour != GetSysColor(COLOR_BTNFACE) && colour != GetSysColor(COLOR_WINDOW)) rightmost = std::max(rightmost, x);
      }
    for (int line = 0; line < kLines; ++line)
      if (rightmost >= 2 + widths[static_cast<std::size_t>(line)] - 3 && rightmost < 2 + widths[static_cast<std::size_t>(line)]) return line;
    return -1;
  }

  ControlHost host;
  HFONT font = nullptr;
  HWND edit = nullptr;
  int lineHeight = 0, visible = 0, last = 0;
  std::vector<int> widths;  // of each line's letters
};

// The expected top is a function of the box because visible and last depend on the font's metrics.
struct ScrollCase {
  const char* what;
  int startTop;
  std::function<LRESULT(HWND)> act;
  std::function<int(const ScrollingBox&)> expectedTop;
};

// A notch is 120 units in the signed high word, positive when the wheel turns away from the user.
// The cast through SHORT keeps the sign: -1 notch is sent as 0xFF88. The cases below expect three
// lines a notch.
LRESULT Wheel(HWND edit, int notches) {
  return SendMessageW(edit, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(notches * 120))), 0);
}

LRESULT VScroll(HWND edit, WORD request, int position = 0) {
  return SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(request, static_cast<WORD>(position)), 0);
}

std::size_t LineStart(int line) { return line ? NumberedText(line).size() + 2 : 0; }

// An empty selection places the caret. EM_SETSEL does not bring it into view by itself, so
// EM_SCROLLCARET must follow.
LRESULT CaretTo(HWND edit, int line, int column = 0) {
  const auto at = static_cast<WPARAM>(LineStart(line) + static_cast<std::size_t>(column));
  SendMessageW(edit, EM_SETSEL, at, static_cast<LPARAM>(at));
  return SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace

TEST(EditScrolling, MessagesMoveTheTopLineWithinTheText) {
  const std::vector<ScrollCase> cases = {
      {"line scroll down", 0, [](HWND e) { return SendMessageW(e, EM_LINESCROLL, 0, 3); }, [](auto&) { return 3; }},
      {"line scroll up", 5, [](HWND e) { return SendMessageW(e, EM_LINESCROLL, 0, -2); }, [](auto&) { return 3; }},
      {"line scroll past the end", 0, [](HWND e) { return SendMessageW(e, EM_LINESCROLL, 0, 1000); }, [](auto& b) { return b.last; }},
      {"line scroll before the start", 2, [](HWND e) { return SendMessageW(e, EM_LINESCROLL, 0, -1000); }, [](auto&) { return 0; }},
      {"scroll a line down", 0, [](HWND e) { return SendMessageW(e, EM_SCROLL, SB_LINEDOWN, 0); }, [](auto&) { return 1; }},
      {"scroll a page down", 0, [](HWND e) { return SendMessageW(e, EM_SCROLL, SB_PAGEDOWN, 0); }, [](auto& b) { return b.visible; }},
      {"scroll a page up", 1, [](HWND e) { return SendMessageW(e, EM_SCROLL, SB_PAGEUP, 0); }, [](auto&) { return 0; }},
      {"scroll bar to the bottom", 0, [](HWND e) { return VScroll(e, SB_BOTTOM); }, [](auto& b) { return b.last; }},
      {"scroll bar to the top", 6, [](HWND e) { return VScroll(e, SB_TOP); }, [](auto&) { return 0; }},
      {"scroll bar line up", 6, [](HWND e) { return VScroll(e, SB_LINEUP); }, [](auto&) { return 5; }},
      {"thumb tracked", 0, [](HWND e) { return VScroll(e, SB_THUMBTRACK, 7); }, [](auto&) { return 7; }},
      {"thumb tracked past the end", 0, [](HWND e) { return VScroll(e, SB_THUMBTRACK, 99); }, [](auto& b) { return b.last; }},
      {"wheel towards the user", 0, [](HWND e) { return Wheel(e, -1); }, [](auto&) { return 3; }},
      {"wheel away, two notches", 8, [](HWND e) { return Wheel(e, 2); }, [](auto&) { return 2; }},
      {"caret below the view", 0, [](HWND e) { return CaretTo(e, 15); }, [](auto& b) { return 15 - b.visible + 1; }},
      {"caret above the view", 9, [](HWND e) { return CaretTo(e, 2); }, [](auto&) { return 2; }},
      {"caret already in view", 4, [](HWND e) { return CaretTo(e, 5); }, [](auto&) { return 4; }},
  };
  ScrollingBox box;
  ASSERT_GT(box.visible, 2);
  ASSERT_LT(box.visible, kLines / 2);
  for (const auto& c : cases) {
    // The cases share one box, so each sets and checks its own start and does not depend on where
    // the one before ended.
    box.ScrollTo(c.startTop);
    ASSERT_EQ(box.Top(), c.startTop) << c.what;
    c.act(box.edit);
    EXPECT_EQ(box.Top(), c.expectedTop(box)) << c.what;
    EXPECT_EQ(box.LineDrawnAtTop(), c.expectedTop(box)) << c.what << ": the text is drawn as scrolled";
  }
}

// The steps build on each other: the top goes to 2, to 3, then back to 0. EM_SCROLL answers with
// the lines moved in the low word and TRUE in the high one, so the page up from 3 gives -3, not a
// whole page.
TEST(EditScrolling, AnswersAsTheRealControlDoes) {
  ScrollingBox box;
  EXPECT_EQ(SendMessageW(box.edit, EM_GETLINECOUNT, 0, 0), kLines);
  EXPECT_EQ(SendMessageW(box.edit, EM_LINESCROLL, 0, 2), TRUE);
  EXPECT_EQ(SendMessageW(box.edit, EM_SCROLL, SB_LINEDOWN, 0), static_cast<LRESULT>(MAKELONG(1, TRUE)));
  EXPECT_EQ(SendMessageW(box.edit, EM_SCROLL, SB_PAGEUP, 0), static_cast<LRESULT>(MAKELONG(static_cast<WORD>(-3), TRUE)))
      << "the lines it could move, up to the start";
  EXPECT_EQ(SendMessageW(box.edit, EM_SCROLL, SB_TOP, 0), FALSE) << "only line and page requests";
  // At the end a page down moves 0 lines but still counts as handled. Being at last also gives the
  // new text below a top to reset.
  box.ScrollTo(box.last);
  EXPECT_EQ(SendMessageW(box.edit, EM_SCROLL, SB_PAGEDOWN, 0), static_cast<LRESULT>(MAKELONG(0, TRUE))) << "nothing below the end";
  SetWindowTextW(box.edit, NumberedText(kLines).c_str());
  EXPECT_EQ(box.Top(), 0) << "new text starts at its top";

  ControlHost host;
  HWND single = host.add(WC_EDIT, u"one line", 0, kId + 1, {0, 0, 100, 20});
  EXPECT_EQ(SendMessageW(single, EM_LINESCROLL, 0, 1), FALSE);
  EXPECT_EQ(SendMessageW(single, EM_SCROLL, SB_LINEDOWN, 0), FALSE);
  EXPECT_EQ(SendMessageW(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(SendMessageW(single, EM_GETLINECOUNT, 0, 0), 1);
}

TEST(EditScrolling, LongLinesWrapAtBlanksIntoLinesOfTheirOwn) {
  ControlHost host;
  // Without ES_AUTOHSCROLL lines wrap at the box's width. Where they wrap depends on the font,
  // hence conditions in place of exact counts.
  HWND edit = host.add(WC_EDIT, u"", ES_MULTILINE | WS_VSCROLL, kId, {0, 0, 120, 60});
  struct Case {
    std::u16string text;
    std::function<bool(LRESULT)> lineCount;
    const char* what;
  };
  const std::vector<Case> cases = {
      {u"", [](LRESULT n) { return n == 1; }, "an empty box has one line"},
      {u"a\r\nb\r\n", [](LRESULT n) { return n == 3; }, "a break at the end starts an empty line"},
      {u"one two three four five six seven eight nine ten", [](LRESULT n) { return n > 2; }, "wrapped"},
      {u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz", [](LRESULT n) { return n == 1; }, "a long word stays whole"},
  };
  for (const auto& c : cases) {
    SetWindowTextW(edit, c.text.c_str());
    EXPECT_TRUE(c.lineCount(SendMessageW(edit, EM_GETLINECOUNT, 0, 0))) << c.what;
  }
  // The text that wrapped above is set again after the style changes, so its lines are laid out
  // under the new style.
  SetWindowLongPtrW(edit, GWL_STYLE, GetWindowLongPtrW(edit, GWL_STYLE) | ES_AUTOHSCROLL);
  SetWindowTextW(edit, cases[2].text.c_str());
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 1) << "a box that scrolls sideways does not wrap";
}

TEST(EditScrolling, KeysMoveTheCaretByLinesAndTheViewFollows) {
  struct Case {
    WORD key;
    int startLine;
    std::function<int(const ScrollingBox&)> expectedLine;
  };
  const std::vector<Case> cases = {
      {VK_DOWN, 0, [](auto&) { return 1; }},
      {VK_UP, 5, [](auto&) { return 4; }},
      {VK_UP, 0, [](auto&) { return 0; }},
      {VK_NEXT, 0, [](auto& b) { return b.visible; }},
      {VK_NEXT, kLines - 2, [](auto&) { return kLines - 1; }},
      {VK_PRIOR, 10, [](auto& b) { return 10 - b.visible; }},
  };
  ScrollingBox box(WS_BORDER | ES_MULTILINE | WS_VSCROLL);
  SetFocus(box.edit);
  for (const auto& c : cases) {
    // The caret starts behind the last letter, so going up meets a shorter line and going down a
    // longer one.
    CaretTo(box.edit, c.startLine, c.startLine + 1);
    SendMessageW(box.edit, WM_KEYDOWN, c.key, 0);
    DWORD caret = 0;
    SendMessageW(box.edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const int line = c.expectedLine(box);
    // The caret keeps its column: at the end of the shorter line, or as far in the longer one.
    const std::size_t lineStart = LineStart(line);
    const std::size_t column = std::min<std::size_t>(static_cast<std::size_t>(c.startLine + 1), static_cast<std::size_t>(line + 1));
    EXPECT_EQ(caret, lineStart + column) << "key " << c.key << " from line " << c.startLine;
    EXPECT_GE(line, box.Top());
    EXPECT_LT(line, box.Top() + box.visible) << "the caret's line is in view";
  }
}

namespace {

// A user's click (down and up) at a point of the box, through its thread's queue.
void ClickAt(HWND edit, POINT point) {
  SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

}  // namespace

TEST(EditScrolling, TheScrollBarIsDrawnAndScrollsWhenClicked) {
  ScrollingBox box;
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  // The edges inside the border: right is 198, bottom is 82. With a bar 16 wide the arrows would
  // span y 2 to 18 and 66 to 82, and the two track points would lie at y = 22 and y = 62.
  const int right = kPlace.right - kPlace.left - 2, bottom = kPlace.bottom - kPlace.top - 2;
  const RECT upArrow = {right - width, 2, right, 2 + width};
  const RECT downArrow = {right - width, bottom - width, right, bottom};
  // Inside the thumb's edges when it is at either end.
  const POINT trackTop = {right - width / 2, 2 + width + 4}, trackBottom = {right - width / 2, bottom - width - 4};
  EXPECT_GT(CountIn(box.edit, upArrow, GetSysColor(COLOR_BTNTEXT)), 5) << "a black arrow while there is more to see";
  EXPECT_GT(CountIn(box.edit, downArrow, GetSysColor(COLOR_BTNTEXT)), 5);
  EXPECT_EQ(PixelOf(box.edit, trackTop), GetSysColor(COLOR_BTNFACE)) << "the thumb at the top";
  // Four pixels are looked at because a single one in a checkered pattern may have the other
  // colour.
  EXPECT_NE(CountIn(box.edit, {trackBottom.x - 1, trackBottom.y - 1, trackBottom.x + 1, trackBottom.y + 1},
                    GetSysColor(COLOR_BTNHIGHLIGHT)), 0) << "the checkered track below it";

  struct Click {
    const char* what;
    POINT at;
    std::function<int(const ScrollingBox&, int)> expectedTop;
  };
  const std::vector<Click> clicks = {
      {"down arrow", {right - width / 2, bottom - width / 2}, [](auto&, int top) { return top + 1; }},
      {"track below the thumb", trackBottom, [](auto& b, int top) { return top + b.visible; }},
      {"up arrow", {right - width / 2, 2 + width / 2}, [](auto&, int top) { return top - 1; }},
      {"track above the thumb", trackTop, [](auto&, int) { return 0; }},
  };
  // Each click starts from the top the one before left, so the order matters. With 5 visible rows
  // the top goes 0, 1, 6, 5, 0, and by the last click the thumb has moved down and left trackTop
  // free.
  for (const auto& click : clicks) {
    const int top = box.Top();
    ClickAt(box.edit, click.at);
    EXPECT_EQ(box.Top(), click.expectedTop(box, top)) << click.what;
  }
  EXPECT_NE(GetFocus(), box.edit) << "the scroll bar takes no focus";

  // Dragging the thumb from the top to the bottom of the track shows the last lines.
  box.ScrollTo(0);
  // The press lands on the thumb, which covers trackTop while the top is 0. The move goes to y =
  // 82, beyond the track, so the top has to stop at last. It is checked before the release to show
  // that the text scrolls during the drag.
  SendMessageW(box.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(trackTop.x), static_cast<WORD>(trackTop.y)));
  SendMessageW(box.edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(trackTop.x), static_cast<WORD>(bottom)));
  EXPECT_EQ(box.Top(), box.last) << "tracking follows the mouse";
  SendMessageW(box.edit, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(trackTop.x), static_cast<WORD>(bottom)));
  EXPECT_EQ(box.Top(), box.last);
  EXPECT_EQ(box.LineDrawnAtTop(), box.last);
  EXPECT_EQ(PixelOf(box.edit, trackBottom), GetSysColor(COLOR_BTNFACE)) << "the thumb now at the bottom";
  EXPECT_NE(CountIn(box.edit, {trackTop.x - 1, trackTop.y - 1, trackTop.x + 1, trackTop.y + 1}, GetSysColor(COLOR_BTNHIGHLIGHT)), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  // The picture is kept for looking at and is not compared with anything; the test fails here if
  // it can't be saved.
  const auto folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(box.host.window(), folder / "edit_scrolled_to_the_end.png"));
}

TEST(EditScrolling, ABoxWhoseTextFitsShowsADisabledBar) {
  ControlHost host;
  // One short line leaves nothing to scroll, yet WS_VSCROLL keeps the bar visible with grey
  // arrows. EM_LINESCROLL still answers TRUE, as its answer tells that the box is multi-line, not
  // that it moved.
  HWND edit = host.add(WC_EDIT, u"short", WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL, kId, kPlace);
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  const int right = kPlace.right - kPlace.left - 2;
  const RECT upArrow = {right - width, 2, right, 2 + width};
  EXPECT_EQ(CountIn(edit, upArrow, GetSysColor(COLOR_BTNTEXT)), 0) << "no black arrow";
  EXPECT_GT(CountIn(edit, upArrow, GetSysColor(COLOR_GRAYTEXT)), 5) << "a grey one";
  EXPECT_EQ(SendMessageW(edit, EM_LINESCROLL, 0, 5), TRUE);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "nothing to scroll";
  // A picture counts from the box's own corner, so the area begins at y = 0 although the box is
  // placed at y = 100.
  HWND plain = host.add(WC_EDIT, u"short", ES_MULTILINE, kId + 1, {0, 100, 200, 140});
  EXPECT_EQ(CountIn(plain, {200 - width, 0, 200, 40}, GetSysColor(COLOR_GRAYTEXT)), 0) << "no bar without WS_VSCROLL";
}
