/*
 * Draws and measures text in a fixed-pitch font and checks where the ink falls. TextCanvas selects
 * the font and records the size of one character cell, so positions and extents can be stated in
 * characters and lines. Painted text is located by pixels that are not white or counted by the
 * text colour; the tests that measure pass DT_CALCRECT and read the rectangle back.
 */
#include "platform/gdi/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "tests/platform/gdi/memory_canvas.h"

using ombrix::test::MemoryCanvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 128);

// The destructor runs before that of MemoryCanvas, so the context is still there when the old font
// goes back and this one is deleted.
class TextCanvas : public MemoryCanvas {
 public:
  TextCanvas(int width, int height) : MemoryCanvas(width, height) {
    m_font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
    m_old = SelectObject(dc(), m_font);
    SetTextColor(dc(), kText);
    SetBkMode(dc(), TRANSPARENT);
    TEXTMETRICW tm;
    GetTextMetricsW(dc(), &tm);
    lineHeight = tm.tmHeight;
    SIZE size;
    GetTextExtentPoint32W(dc(), u"x", 1, &size);
    charWidth = size.cx;
  }
  ~TextCanvas() {
    SelectObject(dc(), m_old);
    DeleteObject(m_font);
  }
  // rect is a copy, so a rectangle changed by DrawTextW is lost to the caller; the DT_CALCRECT
  // checks call DrawTextW directly instead.
  int draw(const std::u16string& text, RECT rect, UINT format) {
    return DrawTextW(dc(), text.c_str(), static_cast<int>(text.size()), &rect, format);
  }
  int lineHeight = 0;
  int charWidth = 0;

 private:
  HFONT m_font;
  HGDIOBJ m_old;
};

}  // namespace

TEST(DrawText, HorizontalAlignmentPlacesTheInk) {
  struct Case {
    UINT format;
    int expectedLeft;  // in characters from the left of a 20-character rectangle
  };
  // Four characters in twenty leave sixteen free: none of them before the text on the left, 8 when
  // centred, 16 on the right. The comparison allows about half a character because a glyph need
  // not fill its cell.
  for (auto [format, expected] : {Case{DT_LEFT, 0}, Case{DT_CENTER, 8}, Case{DT_RIGHT, 16}}) {
    TextCanvas canvas(300, 40);
    RECT rect = {0, 0, 20 * canvas.charWidth, 30};
    canvas.draw(u"MMMM", rect, format | DT_SINGLELINE);
    RECT ink = canvas.inked(kWhite, rect);
    EXPECT_NEAR(ink.left, expected * canvas.charWidth, canvas.charWidth / 2 + 1) << format;
    EXPECT_GT(canvas.count(rect, kText), 0) << "aliased text has the exact text colour";
  }
}

TEST(DrawText, VerticalCentreAndCalculation) {
  TextCanvas canvas(200, 100);
  RECT rect = {0, 0, 200, 100};
  const int height = canvas.draw(u"Hi", rect, DT_SINGLELINE | DT_VCENTER);
  RECT ink = canvas.inked(kWhite, rect);
  EXPECT_GT(ink.top, 100 / 2 - canvas.lineHeight);
  EXPECT_LT(ink.bottom, 100 / 2 + canvas.lineHeight);
  // With DT_VCENTER the answer runs from the top of the rectangle to the bottom of the text and is
  // not the text's own height: a line of 16 gives 42 + 16 = 58.
  EXPECT_EQ(height, (100 - canvas.lineHeight) / 2 + canvas.lineHeight);

  RECT calc = {10, 10, 10, 10};
  std::u16string two = u"abc\r\nlonger line";
  EXPECT_EQ(DrawTextW(canvas.dc(), two.c_str(), -1, &calc, DT_CALCRECT), 2 * canvas.lineHeight);
  // The longer of the two lines sets the width, and the carriage return and line feed count as one
  // break.
  EXPECT_EQ(calc.right - calc.left, 11 * canvas.charWidth);
  EXPECT_EQ(calc.bottom - calc.top, 2 * canvas.lineHeight);
  RECT empty = {0, 0, 0, 0};
  DrawTextW(canvas.dc(), u"abc", 3, &empty, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(empty.right, 3 * canvas.charWidth);
}

TEST(DrawText, WordBreakWrapsAtBlanks) {
  TextCanvas canvas(200, 100);
  RECT measured = {0, 0, 7 * canvas.charWidth, 0};
  std::u16string text = u"one two three";
  DrawTextW(canvas.dc(), text.c_str(), -1, &measured, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(measured.bottom, 2 * canvas.lineHeight) << "\"one two\" fits 7 characters, \"three\" goes below";
  RECT single = {0, 0, 7 * canvas.charWidth, 0};
  // DT_SINGLELINE wins over DT_WORDBREAK: the 13 characters stay on one line although the
  // rectangle is 7 wide.
  DrawTextW(canvas.dc(), text.c_str(), -1, &single, DT_SINGLELINE | DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(single.bottom, canvas.lineHeight);
}

TEST(DrawText, EndEllipsisKeepsTheTextInsideAndClips) {
  TextCanvas canvas(300, 40);
  RECT rect = {0, 0, 6 * canvas.charWidth, 20};
  canvas.draw(u"abcdefghijklmnop", rect, DT_SINGLELINE | DT_END_ELLIPSIS);
  // The search covers the whole canvas, since ink beyond rect would otherwise go unseen.
  EXPECT_LE(canvas.inked(kWhite, {0, 0, 300, 40}).right, rect.right);
  TextCanvas clipped(300, 40);
  clipped.draw(u"abcdefghijklmnop", rect, DT_SINGLELINE);
  EXPECT_LE(clipped.inked(kWhite, {0, 0, 300, 40}).right, rect.right);
  TextCanvas unclipped(300, 40);
  unclipped.draw(u"abcdefghijklmnop", rect, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(unclipped.inked(kWhite, {0, 0, 300, 40}).right, rect.right);
}

TEST(DrawText, PrefixesUnderlineUnlessSwitchedOff) {
  TextCanvas prefixed(200, 40);
  RECT rect = {0, 0, 200, 40};
  prefixed.draw(u"&Open", rect, DT_SINGLELINE);
  TextCanvas plain(200, 40);
  plain.draw(u"Open", rect, DT_SINGLELINE);
  EXPECT_GT(prefixed.count(rect, kText), plain.count(rect, kText)) << "the O is underlined";
  TextCanvas literal(200, 40);
  literal.draw(u"&Open", rect, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_GT(literal.inked(kWhite, rect).right, plain.inked(kWhite, rect).right) << "the ampersand is shown";
}

TEST(ExtTextOut, OpaqueBackgroundAndAlignment) {
  TextCanvas canvas(200, 40);
  SetBkMode(canvas.dc(), OPAQUE);
  SetBkColor(canvas.dc(), RGB(255, 255, 0));
  TextOutW(canvas.dc(), 10, 5, u"ab", 2);
  // The pixels of the two cells are either background yellow or exactly the text colour, so both
  // counts add up to the full area; smoothed glyph edges would make the sum fall short.
  EXPECT_EQ(canvas.count({10, 5, 10 + 2 * canvas.charWidth, 5 + canvas.lineHeight}, RGB(255, 255, 0)) +
                canvas.count({10, 5, 10 + 2 * canvas.charWidth, 5 + canvas.lineHeight}, kText),
            2 * canvas.charWidth * canvas.lineHeight);
  RECT opaque = {100, 0, 200, 40};
  SetBkColor(canvas.dc(), RGB(0, 255, 0));
  ExtTextOutW(canvas.dc(), 100, 0, ETO_OPAQUE | ETO_CLIPPED, &opaque, u"x", 1, nullptr);
  EXPECT_EQ(canvas.at(199, 39), RGB(0, 255, 0));
  TextCanvas right(200, 40);
  SetTextAlign(right.dc(), TA_RIGHT);
  TextOutW(right.dc(), 100, 0, u"MM", 2);
  RECT ink = right.inked(kWhite, {0, 0, 200, 40});
  // With TA_RIGHT the x given is the right end of the text, so the two characters lie between 100
  // - 2 * charWidth and 100.
  EXPECT_LE(ink.right, 100);
  EXPECT_GE(ink.left, 100 - 2 * right.charWidth);
}
