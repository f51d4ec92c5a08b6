/*
 * Drives the rich edit through its window messages: setting and appending text, selections,
 * formats, line layout, scrolling and painting. A paragraph mark is one position inside the
 * control but CR LF in the window text, so lengths and positions differ by one for each mark
 * before them. Layout is checked against the measured size of a fixed-pitch font, and by comparing
 * lines kept up to date with lines laid out afresh. Painting is checked by capturing the window
 * and counting pixels of an exact colour.
 */
#include "platform/controls/rich_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "tests/platform/controls/control_host.h"

using ombrix::test::ControlHost;

namespace {

// Read-only stops typing, while the messages the tests send still change the text. ES_AUTOVSCROLL
// lets the view follow text added at the end.
constexpr DWORD kMultiline = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

// SetUp makes and measures one font, and Make gives it to the edits. The tests state sizes as
// multiples of charWidth and lineHeight, so they do not depend on the font's real metrics.
class RichEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier New");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, u"x", 1, &size);
    charWidth = size.cx;
    lineHeight = size.cy;
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  void TearDown() override { DeleteObject(font); }

  HWND Make(DWORD style = kMultiline, int width = 200, int height = 100) {
    HWND edit = host.add(RICHEDIT_CLASSA, u"", style, 4009, {0, 0, width, height});
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return edit;
  }
  static LRESULT Send(HWND edit, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(edit, message, wParam, lParam); }
  static std::u16string Text(HWND edit) {
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  static void SelectRange(HWND edit, LONG from, LONG to) {
    CHARRANGE range{from, to};
    Send(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  }
  static CHARRANGE Selection(HWND edit) {
    // Starts from a value that is neither a position nor the -1 for the end, so a message left
    // unanswered makes the comparison fail.
    CHARRANGE range{-2, -2};
    Send(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
  }
  // What the console view does for every piece: select the end, replace it.
  static void Append(HWND edit, const std::u16string& piece) {
    // After "Error text" and a paragraph mark this length is 12, while the last position is 11.
    // The selection is held to the end of the text, so the piece is still added there.
    const LONG end = GetWindowTextLengthW(edit);
    SelectRange(edit, end, end);
    Send(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
  }
  static std::vector<LRESULT> LineStarts(HWND edit) {
    std::vector<LRESULT> starts;
    const LRESULT count = Send(edit, EM_GETLINECOUNT);
    for (LRESULT line = 0; line < count; ++line) starts.push_back(Send(edit, EM_LINEINDEX, static_cast<WPARAM>(line)));
    return starts;
  }
  static POINTL PosFromChar(HWND edit, LONG position) {
    POINTL point;
    Send(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
    return point;
  }
  // The mask that comes back has a bit set for each attribute that is the same throughout the
  // selection; a cleared bit means the selection is mixed.
  static CHARFORMAT2W Format(HWND edit, DWORD* mask = nullptr) {
    CHARFORMAT2W format;
    const auto answered = static_cast<DWORD>(Send(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
    if (mask) *mask = answered;
    return format;
  }

  ControlHost host{400, 300};
  HFONT font = nullptr;
  int charWidth = 0;
  int lineHeight = 0;
};

TEST_F(RichEditTest, RichTextSetsTextThatReadsBackWithCrLf) {
  HWND edit = Make();
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, u"{\\rtf1\\ansi one\\par two\\par}");
  EXPECT_EQ(Text(edit), u"one\r\ntwo\r\n");
  // Two words of three letters and two marks: 8 positions in the control, 10 characters as window
  // text. The final \par opens a third, empty line.
  EXPECT_EQ(GetWindowTextLengthW(edit), 10);
  EXPECT_EQ(Send(edit, EM_GETLINECOUNT), 3);
  SetWindowTextW(edit, u"plain\r\ntext");
  EXPECT_EQ(Text(edit), u"plain\r\ntext");
  EXPECT_EQ(Send(edit, EM_LINEINDEX, 1), 6);
}

TEST_F(RichEditTest, AppendingRichPiecesKeepsTextFormatsAndCaret) {
  HWND edit = Make();
  const std::u16string header = u"{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}";
  Append(edit, header + u"\\cf1\\b Error\\b0\\cf0  text\\par}");
  Append(edit, header + u"second\\par}");
  EXPECT_EQ(Text(edit), u"Error text\r\nsecond\r\n");
  const CHARRANGE caret = Selection(edit);
  // "Error text" and its mark take 11 positions, "second" and its mark 7, so the caret is at 18
  // although the window text has 20 characters.
  EXPECT_EQ(caret.cpMin, 18);
  EXPECT_EQ(caret.cpMax, 18);

  SelectRange(edit, 0, 5);
  DWORD mask = 0;
  CHARFORMAT2W format = Format(edit, &mask);
  EXPECT_TRUE(mask & CFM_COLOR);
  EXPECT_FALSE(format.dwEffects & CFE_AUTOCOLOR);
  EXPECT_EQ(format.crTextColor, RGB(255, 0, 0));
  EXPECT_TRUE(format.dwEffects & CFE_BOLD);

  SelectRange(edit, 3, 8);  // bold and not
  Format(edit, &mask);
  // Positions 3 to 8 run from "or" into " te". \b0 and \cf0 stand at the same place, so weight and
  // colour are both mixed.
  EXPECT_FALSE(mask & CFM_BOLD);
  EXPECT_FALSE(mask & CFM_COLOR);

  Append(edit, header + u"\\cf1 red}");
  Append(edit, header + u"x}");  // does not take the red of the piece before it
  // "red" takes 18 to 20, which makes the "x" position 21.
  SelectRange(edit, 21, 22);
  EXPECT_TRUE(Format(edit).dwEffects & CFE_AUTOCOLOR);
}

TEST_F(RichEditTest, SelectionReplaceAndSelectedText) {
  HWND edit = Make();
  SetWindowTextW(edit, u"caf\u00e9 au lait");
  Send(edit, EM_SETSEL, 0, -1);
  DWORD from = 0, to = 0;
  Send(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  EXPECT_EQ(to, 12u);
  char bytes[32] = {};
  // The ANSI class answers in bytes. The accented letter is the single byte 0xE9, so the count
  // equals the twelve characters.
  EXPECT_EQ(Send(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(bytes)), 12);
  EXPECT_EQ(std::string(bytes), "caf\xe9 au lait");

  // Replaces "au", positions 5 and 6, with four letters; the caret follows them to 5 + 4 = 9.
  SelectRange(edit, 5, 7);
  Send(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"with"));
  EXPECT_EQ(Text(edit), u"caf\u00e9 with lait");
  EXPECT_EQ(Selection(edit).cpMin, 9);
  SelectRange(edit, -1, 0);  // removes the selection, the caret stays
  EXPECT_EQ(Selection(edit).cpMin, 9);
  EXPECT_EQ(Selection(edit).cpMax, 9);
  // An end beyond the text is brought back to its length, 14.
  SelectRange(edit, 0, 400);
  EXPECT_EQ(Selection(edit).cpMax, 14);
}

TEST_F(RichEditTest, LineQueriesOnUnwrappedText) {
  HWND edit = Make();
  // Without a device, a line width of 1 turns wrapping off, so the hundred letters stay on one
  // line although the window is far too narrow.
  Send(edit, EM_SETTARGETDEVICE, 0, 1);
  SetWindowTextW(edit, (u"{\\rtf1 a\\par bb\\par " + std::u16string(100, u'c') + u"}").c_str());
  EXPECT_EQ(Send(edit, EM_GETLINECOUNT), 3);
  // "a" and its mark take 0 and 1, "bb" and its mark 2 to 4, so the long line runs from 5 to 104.
  EXPECT_EQ(LineStarts(edit), (std::vector<LRESULT>{0, 2, 5}));
  // There are three lines, numbered 0 to 2, and asking for one past the last answers -1.
  EXPECT_EQ(Send(edit, EM_LINEINDEX, 3), -1);
  EXPECT_EQ(Send(edit, EM_EXLINEFROMCHAR, 0, 4), 1);
  EXPECT_EQ(Send(edit, EM_EXLINEFROMCHAR, 0, 104), 2);
  EXPECT_EQ(PosFromChar(edit, 2).y - PosFromChar(edit, 0).y, lineHeight);
  EXPECT_EQ(PosFromChar(edit, 6).x - PosFromChar(edit, 5).x, charWidth);
}

TEST_F(RichEditTest, WrapsAtBlanksAndCutsLongWords) {
  HWND edit = Make(kMultiline, 10 * charWidth + 1);  // the formatting rectangle starts one pixel in
  SetWindowTextW(edit, (u"aaaa bbbb cccc " + std::u16string(25, u'x')).c_str());
  // Ten columns fit. "aaaa bbbb " fills the first line with its last blank at 9, and "cccc " takes
  // 10 to 14. The 25 letters do not fit behind it, so they start a line at 15 and are cut after
  // each ten, at 25 and 35.
  EXPECT_EQ(LineStarts(edit), (std::vector<LRESULT>{0, 10, 15, 25, 35}));
  // Every position maps back to itself through its point.
  const LONG size = GetWindowTextLengthW(edit);
  for (LONG i = 0; i < size; ++i) {
    POINTL point = PosFromChar(edit, i);
    // One pixel in from the corner, so the point lies inside the character's cell and not on the
    // edge it shares with its neighbour.
    point.x += 1;
    point.y += 1;
    EXPECT_EQ(Send(edit, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&point)), i) << i;
  }
  // A width of -1 stops wrapping, and 0 wraps at the window again; the count must come back to the
  // same five lines.
  Send(edit, EM_SETTARGETDEVICE, 0, -1);
  EXPECT_EQ(Send(edit, EM_GETLINECOUNT), 1);
  Send(edit, EM_SETTARGETDEVICE, 0, 0);
  EXPECT_EQ(Send(edit, EM_GETLINECOUNT), 5);
}

TEST_F(RichEditTest, ChangesLayOutLikeAFreshLayout) {
  HWND edit = Make(kMultiline, 12 * charWidth);
  // The pieces have words of 0 to 18 letters in a window twelve columns wide, so some fit and some
  // are cut. Each third piece ends in a blank instead of a mark, so the next piece continues its
  // paragraph.
  for (int i = 0; i < 30; ++i) Append(edit, u"{\\rtf1 piece " + std::u16string(static_cast<std::size_t>(i % 7) * 3, u'w') + (i % 3 ? u"\\par}" : u" }"));
  SelectRange(edit, 40, 90);
  Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"middle\r\nof it all together"));
  SelectRange(edit, 5, 6);
  Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u""));
  // Has to be read before the message below replaces the layout that grew change by change.
  const std::vector<LRESULT> incremental = LineStarts(edit);
  Send(edit, EM_SETTARGETDEVICE, 0, 0);  // lays everything out again
  EXPECT_EQ(LineStarts(edit), incremental);
}

TEST_F(RichEditTest, CharFormatOnSelectionAndAll) {
  HWND edit = Make();
  SetWindowTextW(edit, u"abcdef");
  SelectRange(edit, 2, 4);
  CHARFORMAT2W format;
  // Just the attributes named in the mask are changed. CFE_AUTOCOLOR is not among the effects, so
  // crTextColor counts.
  format.dwMask = CFM_COLOR | CFM_UNDERLINE;
  format.crTextColor = RGB(0, 0, 200);
  format.dwEffects = CFE_UNDERLINE;
  EXPECT_TRUE(Send(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
  SelectRange(edit, 2, 4);
  DWORD mask = 0;
  CHARFORMAT2W read = Format(edit, &mask);
  EXPECT_EQ(read.crTextColor, RGB(0, 0, 200));
  EXPECT_TRUE(read.dwEffects & CFE_UNDERLINE);
  SelectRange(edit, 0, 6);
  Format(edit, &mask);
  // Only "cd" is underlined, so over the whole text the attribute is mixed and its bit is cleared.
  EXPECT_FALSE(mask & CFM_UNDERLINE);

  CHARFORMAT2W bold;
  bold.dwMask = CFM_BOLD;
  bold.dwEffects = CFE_BOLD;
  // SCF_ALL formats the whole text whatever is selected.
  Send(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bold));
  read = Format(edit, &mask);
  EXPECT_TRUE(mask & CFM_BOLD);
  EXPECT_TRUE(read.dwEffects & CFE_BOLD);
}

TEST_F(RichEditTest, LimitCutsInsertedText) {
  HWND edit = Make();
  Send(edit, EM_EXLIMITTEXT, 0, 8);
  SetWindowTextW(edit, u"12345");
  // Five characters leave room for three of the four digits. The limit counts the text that was
  // read, not the RTF around it: the source alone is longer than eight.
  Append(edit, u"{\\rtf1 6789}");
  EXPECT_EQ(Text(edit), u"12345678");
}

// EM_LIMITTEXT takes the limit in wParam, EM_EXLIMITTEXT in lParam; zero means the default.
TEST_F(RichEditTest, LimitIsReadFromTheParameterOfItsMessage) {
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT limit;
  };
  // The second and fourth cases put the 8 into the other parameter. A control that read the wrong
  // one would answer 8 there instead of the default.
  const Case cases[] = {
      {EM_LIMITTEXT, 8, 0, 8},
      {EM_LIMITTEXT, 0, 8, 65536},
      {EM_EXLIMITTEXT, 0, 8, 8},
      {EM_EXLIMITTEXT, 8, 0, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.message << " wParam " << c.wParam << " lParam " << c.lParam);
    HWND edit = Make();
    Send(edit, c.message, c.wParam, c.lParam);
    EXPECT_EQ(Send(edit, EM_GETLIMITTEXT), c.limit);
    SetWindowTextW(edit, u"1234567890");
    // Ten characters are offered: a limit of 8 cuts them, the default lets them through.
    EXPECT_EQ(Text(edit).size(), std::min<std::size_t>(10, static_cast<std::size_t>(c.limit)));
    DestroyWindow(edit);
  }
}

TEST_F(RichEditTest, ScrollsByLinesAndToTheCaret) {
  HWND edit = Make(kMultiline, 200, 5 * lineHeight);
  for (int i = 0; i < 20; ++i) Append(edit, u"{\\rtf1 line\\par}");
  // Automatic vertical scrolling keeps the end in view.
  EXPECT_EQ(Send(edit, EM_GETFIRSTVISIBLELINE), 16);
  Send(edit, EM_LINESCROLL, 0, -10);
  EXPECT_EQ(Send(edit, EM_GETFIRSTVISIBLELINE), 6);
  Send(edit, EM_LINESCROLL, 0, -100);
  EXPECT_EQ(Send(edit, EM_GETFIRSTVISIBLELINE), 0);
  EXPECT_EQ(PosFromChar(edit, 5).y, lineHeight);
  SelectRange(edit, 60, 60);
  Send(edit, EM_SCROLLCARET);
  EXPECT_EQ(Send(edit, EM_GETFIRSTVISIBLELINE), 8);
}

TEST_F(RichEditTest, FormattingRectangleAndOptions) {
  HWND edit = Make();
  RECT rect{};
  Send(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.right, 200);
  RECT gutter{30, 0, 200, 100};
  Send(edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&gutter));
  Send(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  EXPECT_EQ(rect.left, 30);
  SetWindowTextW(edit, u"x");
  // Text starts exactly at the left edge of the rectangle that was set, without the one-pixel
  // inset of the default.
  EXPECT_EQ(PosFromChar(edit, 0).x, 30);
  // The message answers the options after the change. Make's default style lacks this one, so it
  // is really being switched on.
  EXPECT_EQ(Send(edit, EM_SETOPTIONS, ECOOP_OR, ECO_NOHIDESEL) & ECO_NOHIDESEL, ECO_NOHIDESEL);
  EXPECT_TRUE(Send(edit, EM_GETOPTIONS) & ECO_NOHIDESEL);
}

TEST_F(RichEditTest, PaintsRunsOnItsBackground) {
  HWND edit = Make(kMultiline, 200, 60);
  Send(edit, EM_SETBKGNDCOLOR, 0, RGB(0xFF, 0xFF, 0xE1));
  SetWindowTextW(edit, u"{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}\\cf1 WWWW\\cf0\\par {\\highlight1 MM}}");
  HBITMAP picture = ombrix::gdi::CaptureWindow(edit);
  ASSERT_NE(picture, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  // The first line has red letters, the second has letters in the automatic colour on a red
  // highlight, so red is counted for a different reason in each.
  int red = 0, redInSecondLine = 0;
  for (int y = 0; y < lineHeight; ++y)
    for (int x = 0; x < 5 * charWidth; ++x) red += GetPixel(dc, x, y) == RGB(200, 0, 0);
  for (int y = lineHeight; y < 2 * lineHeight; ++y)
    for (int x = 1; x < 1 + 2 * charWidth; ++x) redInSecondLine += GetPixel(dc, x, y) == RGB(200, 0, 0);
  // Just pixels of the exact colour count, so a few are enough for the letters. The highlight
  // covers two cells, and more than one cell's worth must stay red around the ink of the "MM".
  EXPECT_GT(red, 10);
  EXPECT_GT(redInSecondLine, charWidth * lineHeight);  // the highlighted background
  // A point to the right of both short texts, where the control's own background must show.
  EXPECT_EQ(GetPixel(dc, 150, 45), RGB(0xFF, 0xFF, 0xE1));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
}

TEST_F(RichEditTest, DetectedAddressesAreDrawnAsLinks) {
  // "go " then the address (13 characters) then " now": blue ink only over the address, and
  // only while detection is on.
  HWND edit = Make(kMultiline, 300, 40);
  SetWindowTextW(edit, u"go http://a.bc/d now");
  // Counts pure blue pixels from column fromColumn up to, but not including, toColumn. It captures
  // the window anew each time, so it sees the current state of detection.
  auto blueIn = [&](int fromColumn, int toColumn) {
    HBITMAP picture = ombrix::gdi::CaptureWindow(edit);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    int blue = 0;
    for (int y = 0; y < lineHeight + 2; ++y)
      for (int x = fromColumn * charWidth; x < toColumn * charWidth; ++x) blue += GetPixel(dc, x, y) == RGB(0, 0, 255);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
    return blue;
  };
  // Detection is off until it is asked for.
  EXPECT_EQ(blueIn(0, 20), 0);
  Send(edit, EM_AUTOURLDETECT, TRUE);
  EXPECT_EQ(Send(edit, EM_GETAUTOURLDETECT), TRUE);
  // The address covers columns 3 to 15. An underline one pixel thick gives 13 * charWidth on its
  // own, so a larger count also needs blue in the letters.
  EXPECT_GT(blueIn(3, 16), 13 * charWidth) << "ink and underline of the address";
  EXPECT_EQ(blueIn(0, 2) + blueIn(17, 20), 0) << "a column apart, for the glyphs' overhang";
  Send(edit, EM_AUTOURLDETECT, FALSE);
  EXPECT_EQ(blueIn(0, 20), 0);
}

}  // namespace
