// Screenshots of rich edits as the panel fills them: a console transcript of headings, level
// icons from the add-on's bitmaps, coloured text and separator lines, and a source view with
// one marked line. Colours are probed at known places; the pictures are kept as artefacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "addon/format/image_data_object.h"
#include "addon/format/source_highlighter.h"
#include "addon/module/module_helpers.h"
#include "platform/com/com_ptr.h"
#include "platform/framework/gdi_objects.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/png_output.h"
#include "platform/gdi/window_capture.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/picture_data.h"
#include "tests/support/resource_module_scope.h"

namespace {

using ombrix::com::ComPtr;

// The outer group is left open on purpose: each piece adds its own text and the closing brace. The
// table starts with an empty entry, so \cf1 is black, \cf2 grey, \cf3 green, \cf4 blue and \cf5
// red.
const std::u16string kConsoleHeader =
    u"{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red153\\green153\\blue153;\\red0\\green204\\blue51;"
    u"\\red0\\green0\\blue255;\\red255\\green0\\blue0;}";
constexpr UINT kSeparatorBitmap = 4012;
constexpr UINT kWarnIcon = 4013;
constexpr UINT kErrorIcon = 4014;
constexpr COLORREF kSeparatorGrey = RGB(221, 221, 221);

// Keeps a screenshot for people to look at; a folder that cannot be written is only logged.
void KeepArtefact(HBITMAP picture, const std::string& name) {
  const auto folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !ombrix::gdi::SaveBitmapAsPng(picture, folder / name))
    std::cerr << "screenshot " << name << " not written to " << folder << "\n";
}

// Builds a rich edit in a host window and fills it through the same kinds of messages and helpers
// as the panel. The font's metrics are kept because the tests work out from them where baselines
// and text must lie in the picture.
class ConsolePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font.CreateFont(14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Courier New");
    HDC dc = CreateCompatibleDC(nullptr);
    // Metrics are read from the font selected into a device context, hence the temporary one. The
    // old object goes back before the context is deleted.
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  HWND MakeView(DWORD style) {
    HWND view = host.add(RICHEDIT_CLASSA, u"", ES_MULTILINE | ES_READONLY | style, 4009, {0, 0, 400, 200});
    SendMessageW(view, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), TRUE);
    // Raises the control's limit on the amount of text it accepts.
    SendMessageW(view, EM_EXLIMITTEXT, 0, 500000);
    return view;
  }
  // What the console view does with every piece: replace the empty selection at the end.
  static void Append(HWND view, const std::u16string& piece) {
    const LONG end = GetWindowTextLengthW(view);
    CHARRANGE range{end, end};
    SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // Text that opens with "{\rtf" is taken in as formatted text and not shown literally, which is
    // why each piece carries the whole header. FALSE keeps the insertion out of the undo history.
    SendMessageW(view, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
  }
  static void AppendBitmap(HWND view, const CBitmap& bitmap) {
    ComPtr<IRichEditOle> ole;
    // The message returns a counted reference, which the smart pointer takes over and releases at
    // the end of the function.
    SendMessageW(view, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.ReleaseAndGetAddressOf()));
    ASSERT_TRUE(ole);
    // The picture is meant for the current insertion point, so this has to follow an Append, which
    // leaves the caret behind its text.
    InsertBitmapIntoRichEdit(ole.Get(), bitmap);
  }
  // One console entry: heading, icon, body, separator.
  void AppendEntry(HWND view, int number, const CBitmap& icon, const std::u16string& prefix, const std::u16string& text) {
    // From the second entry on, a paragraph break comes first, because the previous entry ended on
    // its separator's line without one. The first entry gets none, or the view would begin with an
    // empty line.
    const std::u16string separator = GetWindowTextLengthW(view) > 0 ? u"\\par" : u"";
    // The number is turned into a single character, so it must lie between 0 and 9. Of the six
    // blanks after \cf2 the first ends the control word and five remain in the text.
    Append(view, kConsoleHeader + separator + u"\\cf4 Console [" + std::u16string(1, u'0' + number) + u"]=\\cf2      \\par}");
    AppendBitmap(view, icon);
    Append(view, kConsoleHeader + prefix + u" " + text + u"\\par}");
    AppendBitmap(view, separatorLine);
  }
  // Gives the top left corner of a character in the view's client coordinates, which the tests use
  // directly as pixel positions in the screenshot.
  static POINTL PosFromChar(HWND view, LONG position) {
    POINTL point{};
    SendMessageW(view, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
    return point;
  }
  // A line that does not exist gives -1, so LineBottom, which asks for the following line, cannot
  // serve for the last line of the view.
  static LONG LineStart(HWND view, int line) { return static_cast<LONG>(SendMessageW(view, EM_LINEINDEX, line, 0)); }
  // The top of line + 1 in the view.
  static LONG LineBottom(HWND view, int line) { return PosFromChar(view, LineStart(view, line + 1)).y; }

  // Declared before the host and the bitmaps, so it is destroyed after them.
  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
  ombrix::test::ControlHost host{420, 220};
  CFont font;
  TEXTMETRICW metrics{};
  CBitmap separatorLine;
};

// Counts exact colour matches in a rectangle whose right and bottom edges are excluded. It borrows
// the device context and must not outlive the Shot that supplied it.
struct Probe {
  HDC dc;
  int count(const RECT& area, COLORREF colour) const {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += GetPixel(dc, x, y) == colour;
    return n;
  }
};

// The view's screenshot in a memory context, kept as an artefact.
class Shot {
 public:
  Shot(HWND view, const std::string& name) : m_bitmap(ombrix::gdi::CaptureWindow(view)), m_dc(CreateCompatibleDC(nullptr)) {
    // Pixels can be read through the context only while the bitmap is selected into it, so it
    // stays selected for the object's whole life.
    m_old = SelectObject(m_dc, m_bitmap);
    KeepArtefact(m_bitmap, name);
  }
  ~Shot() {
    // The bitmap has to leave the context before it can be deleted, so the old object is selected
    // back first.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  // A copy would delete the same bitmap and context a second time.
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  bool valid() const { return m_bitmap != nullptr; }
  Probe probe() const { return {m_dc}; }
  COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }

 private:
  HBITMAP m_bitmap;
  HDC m_dc;
  HGDIOBJ m_old;
};

TEST_F(ConsolePicturesTest, ConsoleTranscriptShowsHeadingsIconsTextAndSeparators) {
  ASSERT_TRUE(separatorLine.LoadBitmap(kSeparatorBitmap));
  CBitmap warn, error;
  ASSERT_TRUE(warn.LoadBitmap(kWarnIcon));
  ASSERT_TRUE(error.LoadBitmap(kErrorIcon));
  HWND view = MakeView(ES_AUTOVSCROLL);
  AppendEntry(view, 1, warn, u"\\cf5", u"low on coffee");
  AppendEntry(view, 2, error, u"\\cf5 \\b ", u"out of coffee");
  // Two entries of three lines: the icon shares its line with the message, and the separator
  // bitmap stands alone on the third.
  EXPECT_EQ(SendMessageW(view, EM_GETLINECOUNT, 0, 0), 6) << "heading, icon line, separator; twice";
  std::u16string text(128, u'\0');
  // The buffer starts at full size and is cut to the length actually copied. In the text each
  // inserted bitmap appears as one U+FFFC character.
  text.resize(static_cast<std::size_t>(GetWindowTextW(view, text.data(), 128)));
  // The blank after "\cf5" ends the control word; "\b " takes its own, so the error text keeps one.
  EXPECT_EQ(text, u"Console [1]=     \r\n\uFFFClow on coffee\r\n\uFFFC\r\nConsole [2]=     \r\n\uFFFC out of coffee\r\n\uFFFC");

  Shot shot(view, "console_pictures.png");
  ASSERT_TRUE(shot.valid());
  const Probe probe = shot.probe();
  const int descent = metrics.tmDescent;
  for (int entry = 0; entry < 2; ++entry) {
    const int heading = 3 * entry, iconLine = heading + 1, separator = heading + 2;
    const LONG headingTop = PosFromChar(view, LineStart(view, heading)).y;
    // The threshold is far below the number of pixels in the area, since it should show that blue
    // glyphs are there without depending on how they are drawn.
    EXPECT_GT(probe.count({1, headingTop, 13 * 9, LineBottom(view, heading)}, RGB(0, 0, 255)), 20)
        << "the blue heading of entry " << entry + 1;

    // The icon stands on the baseline at the start of its line, pixel for pixel as drawn.
    const CBitmap& icon = entry ? error : warn;
    const POINTL iconAt = PosFromChar(view, LineStart(view, iconLine));
    // The icon is 31 by 14 pixels. The baseline lies one descent above the bottom of the line, and
    // the icon's top is 14 rows above that.
    const int iconTop = LineBottom(view, iconLine) - descent - 14;
    int same = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 31; ++x) same += shot.at(iconAt.x + x, iconTop + y) == ombrix::test::BitmapPixel(icon, x, y);
    // All 434 pixels must agree, so a shift by a single row or column shows up as a failure.
    EXPECT_EQ(same, 31 * 14) << "icon of entry " << entry + 1;
    // The bitmap counts as one character, so the next position is where the text begins.
    const POINTL textAt = PosFromChar(view, LineStart(view, iconLine) + 1);
    EXPECT_EQ(textAt.x - iconAt.x, 31) << "the text follows the icon";
    EXPECT_GT(probe.count({textAt.x, textAt.y, 390, LineBottom(view, iconLine)}, RGB(255, 0, 0)), 30)
        << "the red text of entry " << entry + 1;

    // The separator: one grey row along the whole view, on the baseline of its line of text height.
    const LONG separatorRow = PosFromChar(view, LineStart(view, separator)).y + metrics.tmHeight - descent - 1;
    // Columns 1 to 399 make 399 pixels. The separator's line is measured by the text height
    // because the last one has no line below it.
    EXPECT_EQ(probe.count({1, separatorRow, 400, separatorRow + 1}, kSeparatorGrey), 399) << "separator " << entry + 1;
    EXPECT_EQ(probe.count({1, separatorRow - 1, 400, separatorRow}, kSeparatorGrey), 0) << "only one row";
  }
  DestroyWindow(view);
}

TEST_F(ConsolePicturesTest, SourceViewShowsItsMarkedLine) {
  HWND view = MakeView(WS_VSCROLL);
  std::u16string rtf;
  FormatSourceRtf(u"var a = 1;\r\nvar b = a +;\r\nvar c = 3;\r\n", SourceFormat::JavaScript, rtf);
  SetWindowTextW(view, rtf.c_str());
  // The range runs from the start of the second line to the start of the third, so it takes in the
  // line break as well as the text.
  const LONG start = LineStart(view, 1), end = LineStart(view, 2);
  CHARRANGE line{start, end};
  SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&line));
  CHARFORMAT2W mark;
  mark.dwMask = CFM_COLOR | CFM_BACKCOLOR;
  mark.crTextColor = RGB(0, 0, 0);
  mark.crBackColor = RGB(255, 255, 0);
  SendMessageW(view, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&mark));
  // Collapses the selection to the start of the line, so no selected text remains that could be
  // drawn highlighted over the mark.
  CHARRANGE caret{start, start};
  SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));

  Shot shot(view, "source_marked_line.png");
  ASSERT_TRUE(shot.valid());
  const Probe probe = shot.probe();
  // The font has a fixed pitch, so the average width is the width of a character. The final
  // semicolon is left out, which keeps the area well inside the marked text.
  const int width = 11 * metrics.tmAveCharWidth;  // "var b = a +"
  const LONG top = PosFromChar(view, start).y, bottom = LineBottom(view, 1);
  const int marked = static_cast<int>(bottom - top) * width;
  // Half the area is enough, since the glyphs cover part of the background.
  EXPECT_GT(probe.count({1, top, 1 + width, bottom}, RGB(255, 255, 0)), marked / 2) << "the yellow background";
  EXPECT_GT(probe.count({1, top, 1 + width, bottom}, RGB(0, 0, 0)), 10) << "black text on it";
  EXPECT_EQ(probe.count({1, 0, 400, top}, RGB(255, 255, 0)), 0) << "the line above is not marked";
  // The strip ends at twice the marked line's bottom, so it reaches beyond the next line of text.
  EXPECT_EQ(probe.count({1, bottom, 400, 2 * bottom}, RGB(255, 255, 0)), 0) << "nor the line below";
  // The probe starts twelve characters in, just where "var b = a +;" ends. Although the line break
  // was selected too, no yellow may show to the right of the text.
  EXPECT_EQ(probe.count({1 + width + metrics.tmAveCharWidth, top, 400, bottom}, RGB(255, 255, 0)), 0)
      << "the mark ends with the line's text";
  // The first three characters of the first line are "var". Their blue shows that the formatter's
  // colours outside the marked range were left as they were.
  EXPECT_GT(probe.count({1, 0, 1 + 3 * metrics.tmAveCharWidth, top}, RGB(0, 0, 255)), 10) << "keywords stay coloured";
  DestroyWindow(view);
}

}  // namespace
