// The panel's console view as the page and the evaluator fill it: the exact pieces of rich
// text it appends, the pictures between them, the text a user reads, the numbering of console
// entries and evaluation pairs, and texts that hold rich-text syntax.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/format/source_highlighter.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/private_messages.h"
#include "addon/panel/dialog_panel_info.h"
#include "addon/panel/panel_report.h"
#include "platform/base/text_conversion.h"
#include "platform/com/com_ptr.h"
#include "platform/com/ole_object.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/rich_edit_ole.h"
#include "platform/framework/gdi_objects.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/user/window.h"
#include "tests/support/panel_window.h"
#include "tests/support/picture_data.h"

namespace {

using ombrix::com::ComPtr;
using ombrix::test::PanelWindow;

// Each heading, plain entry and evaluation pair starts with this header. The colour table opens
// with an empty entry 0, the automatic colour, so \cf1 is black, \cf2 grey, \cf3 green, \cf4 blue
// and \cf5 red.
const std::u16string kHeader =
    u"{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red153\\green153\\blue153;\\red0\\green204\\blue51;"
    u"\\red0\\green0\\blue255;\\red255\\green0\\blue0;}";
// Bitmap resource id of the picture expected after the text of an entry.
constexpr UINT kSeparator = 4012;

// Every piece of rich text the view is given, in order.
class PieceRecorder {
 public:
  // Replaces the view's window procedure. s_current is set first because Procedure reads it for
  // whatever message comes in next.
  explicit PieceRecorder(HWND view) : m_view(view) {
    s_current = this;
    m_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PieceRecorder::Procedure)));
  }
  // Puts the old procedure back, so the recorder has to end before the view does. The tests keep
  // it as a local, which dies before the fixture's window.
  ~PieceRecorder() {
    SetWindowLongPtrW(m_view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    s_current = nullptr;
  }
  std::vector<std::u16string> pieces;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The text is copied before the message goes on, as the sender's buffer need not outlive the
    // call. Pictures do not arrive as this message, so they never count as pieces.
    if (message == EM_REPLACESEL && lParam) s_current->pieces.emplace_back(reinterpret_cast<LPCWSTR>(lParam));
    return CallWindowProcW(s_current->m_previous, window, message, wParam, lParam);
  }
  // A window procedure has no object pointer, so it finds its recorder here. That allows one live
  // recorder at a time.
  static inline PieceRecorder* s_current = nullptr;
  HWND m_view;
  WNDPROC m_previous = nullptr;
};

// Whether the picture at index draws exactly as the module's bitmap.
bool PictureIs(CRichEditCtrlPellix& view, LONG index, UINT bitmapId) {
  IRichEditOle* ole = nullptr;
  view.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  if (!ole) return false;
  REOBJECT object{};
  const bool found = SUCCEEDED(ole->GetObject(index, &object, REO_GETOBJ_POLEOBJ)) && object.poleobj;
  ole->Release();
  if (!found) return false;
  // GetObject returned a counted reference; the ComPtr takes it over, so nothing releases it by
  // hand.
  ComPtr<IOleObject> picture = ComPtr<IOleObject>::Adopt(object.poleobj);
  ComPtr<IViewObject> drawing = picture.As<IViewObject>();
  CBitmap expected;
  if (!drawing || !expected.LoadBitmap(bitmapId)) return false;
  BITMAP size{};
  GetObjectW(expected, sizeof size, &size);
  // At most the left 40 columns are compared, so a difference further right goes unnoticed.
  const int width = std::min<int>(size.bmWidth, 40);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateBitmap(width, size.bmHeight, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, canvas);
  // The bounds keep the full bitmap size although the canvas may be narrower: the picture is drawn
  // unscaled and the canvas cuts it off.
  const RECTL bounds{0, 0, size.bmWidth, size.bmHeight};
  drawing->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
  // The canvas has to leave the device context before that is deleted and before the pixels are
  // read.
  SelectObject(dc, old);
  DeleteDC(dc);
  bool same = true;
  for (int y = 0; y < size.bmHeight && same; ++y)
    for (int x = 0; x < width && same; ++x)
      same = ombrix::test::BitmapPixel(canvas, x, y) == ombrix::test::BitmapPixel(expected, x, y);
  DeleteObject(canvas);
  return same;
}

// Gives -1 when the view has no OLE interface, which cannot be taken for the 0 of a view without
// pictures.
LONG PictureCount(CRichEditCtrlPellix& view) {
  IRichEditOle* ole = nullptr;
  view.SendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole));
  if (!ole) return -1;
  const LONG count = ole->GetObjectCount();
  ole->Release();
  return count;
}

// Builds the record that an evaluation hands to the panel. It is a raw pointer because it also
// travels as a message parameter; the tests do not delete it after handing it over.
CEvaluateExpressionData* Answer(int status, const std::u16string& expression, const std::u16string& result) {
  auto* record = new CEvaluateExpressionData;
  record->m_nStatus = status;
  record->m_strExpression = expression;
  record->m_strResult = result;
  return record;
}

class ConsoleView : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window.ok());
    panel().ShowConsoleMode();
  }
  CDialogPanelInfo& panel() { return window.panel(); }
  CRichEditCtrlPellix& view() { return panel().ConsoleView(); }

  PanelWindow window;
};

// The highlighter ends even an empty text with a paragraph, so a fresh view is not empty and
// its first heading starts on a new line.
TEST_F(ConsoleView, StartsAsTheRichTextOfAnEmptyPlainText) {
  // The expected text comes from a second rich edit control that gets the same rich text, so the
  // test does not hard-code what the control makes of it.
  std::u16string empty;
  ASSERT_TRUE(FormatSourceRtf(u"", SourceFormat::Plain, empty));
  CRichEditCtrl reference;
  ASSERT_TRUE(reference.Create(RICHEDIT_CLASSA, u"", WS_CHILD | ES_MULTILINE, CRect(0, 0, 100, 100), &panel(), 1));
  reference.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(empty.c_str()));
  std::u16string expected, got;
  reference.GetWindowText(expected);
  view().GetWindowText(got);
  EXPECT_EQ(got, expected);
  ASSERT_GT(view().GetWindowTextLength(), 0);
  PieceRecorder recorder(view().m_hWnd);
  window.Log(1, u"first");
  panel().RefreshFromPage();
  ASSERT_FALSE(recorder.pieces.empty());
  // The leading \par is there because the view already holds a paragraph. In a cleared view the
  // first heading comes without it.
  EXPECT_EQ(recorder.pieces[0], kHeader + u"\\par\\cf4 Console [1]=\\cf2      \\par}");
}

TEST_F(ConsoleView, PrintsEachLevelWithItsHeadingIconPrefixAndSeparator) {
  struct Level {
    int level;
    UINT icon;
    const char16_t* prefix;
    const char16_t* lead;  // what shows before the text: the blank after the prefix, unless it ends a word
  };
  // The blank after the prefix ends a control word such as \cf0 and vanishes. After "\b " or after
  // no prefix at all it is text and shows. Level 42 stands for an unknown level: it has the icon
  // of level 3 and no colour. Level 9 has a test of its own.
  const Level levels[] = {
      {1, 4016, u"\\cf0", u""},      {2, 4017, u"\\cf0", u""},      {3, 4015, u"\\cf4", u""},
      {4, 4013, u"\\cf5", u""},      {5, 4014, u"\\cf5 \\b ", u" "}, {6, 4021, u"\\cf5 \\b ", u" "},
      {7, 4018, u"\\cf0", u""},      {8, 4019, u"\\cf0", u""},      {42, 4015, u"", u" "},
  };
  panel().ClearConsole();
  for (const Level& level : levels) window.Log(level.level, u"text of level " + ombrix::Utf8ToWide(std::to_string(level.level)));
  PieceRecorder recorder(view().m_hWnd);
  panel().RefreshFromPage();
  // An entry makes two pieces, its heading and its text, so entry n owns pieces 2n and 2n + 1.
  ASSERT_EQ(recorder.pieces.size(), 2 * std::size(levels));
  std::u16string visible;
  for (std::size_t n = 0; n < std::size(levels); ++n) {
    const std::u16string number = ombrix::Utf8ToWide(std::to_string(n + 1));
    const std::u16string text = u"text of level " + ombrix::Utf8ToWide(std::to_string(levels[n].level));
    EXPECT_EQ(recorder.pieces[2 * n],
              kHeader + (n == 0 ? u"" : u"\\par") + u"\\cf4 Console [" + number + u"]=\\cf2      \\par}")
        << n;
    EXPECT_EQ(recorder.pieces[2 * n + 1], kHeader + levels[n].prefix + u" " + text + u"\\par}") << n;
    // Pictures are counted across the whole view, two for an entry: for n = 2 the icon is picture
    // 4 and the separator picture 5.
    EXPECT_TRUE(PictureIs(view(), static_cast<LONG>(2 * n), levels[n].icon)) << "icon of level " << levels[n].level;
    EXPECT_TRUE(PictureIs(view(), static_cast<LONG>(2 * n + 1), kSeparator)) << "separator after " << n;
    // The heading shows one blank fewer than its piece holds, because the first one ends \cf2. The
    // "\n" before later headings is their leading \par.
    visible += (n == 0 ? u"" : u"\n") + (u"Console [" + number + u"]=     \n" + levels[n].lead + text + u"\n");
  }
  EXPECT_EQ(VisibleText(view()), visible);
  for (const auto& entry : window.page().m_arrLogs) EXPECT_TRUE(entry->m_bShown);
}

TEST_F(ConsoleView, AMarkupEntryShowsTheHighlightersHtmlAfterItsIcon) {
  panel().ClearConsole();
  const std::u16string markup = u"<p id=\"a\">hi</p>";
  window.Log(9, markup);
  PieceRecorder recorder(view().m_hWnd);
  panel().RefreshFromPage();
  ASSERT_EQ(recorder.pieces.size(), 2u);
  std::u16string html;
  ASSERT_TRUE(FormatSourceRtf(markup.c_str(), SourceFormat::Html, html));
  // Markup is passed on as the highlighter's complete document, without kHeader or a colour
  // prefix.
  EXPECT_EQ(recorder.pieces[1], html);
  EXPECT_TRUE(PictureIs(view(), 0, 4020));
  EXPECT_NE(VisibleText(view()).find(markup), std::u16string::npos);
}

TEST_F(ConsoleView, RefreshingAgainPrintsOnlyNewEntries) {
  window.Log(1, u"first");
  panel().RefreshFromPage();
  // The recorder starts after the first entry is printed, so it sees just what the later refreshes
  // add.
  PieceRecorder recorder(view().m_hWnd);
  panel().RefreshFromPage();
  EXPECT_TRUE(recorder.pieces.empty());
  window.Log(1, u"second");
  panel().RefreshFromPage();
  ASSERT_EQ(recorder.pieces.size(), 2u);
  EXPECT_NE(recorder.pieces[0].find(u"Console [2]="), std::u16string::npos);
  // Two entries with an icon and a separator each; the second refresh added no pictures either.
  EXPECT_EQ(PictureCount(view()), 4);
}

TEST_F(ConsoleView, PairsAndEntriesAreNumberedApartAndOnlyDoneRecordsPrint) {
  panel().ClearConsole();
  PieceRecorder recorder(view().m_hWnd);
  panel().OnEvaluationDone(Answer(EvalDone, u"1+1", u"2"));
  window.Log(1, u"logged");
  panel().RefreshFromPage();
  // Disabled by hand, as if an evaluation were pending, to see that even a busy answer enables it
  // again.
  panel().InputLine().EnableWindow(FALSE);
  panel().OnEvaluationDone(Answer(EvalBusy, u"x", u""));
  EXPECT_TRUE(panel().InputLine().IsWindowEnabled()) << "any answer gives the line back";
  // A null record is accepted and prints nothing.
  panel().OnEvaluationDone(nullptr);
  panel().OnEvaluationDone(Answer(EvalDone, u"a", u"b"));
  // A pair is a single piece while an entry takes two: pair 1, the heading and text of the entry,
  // pair 2. The busy and null answers added none.
  ASSERT_EQ(recorder.pieces.size(), 4u);
  EXPECT_EQ(recorder.pieces[0],
            kHeader + u"\\cf3 In [1]=\\cf2 \\par     1+1\\par \\cf5 Out[1]=\\cf1\\par     2\\par}");
  EXPECT_NE(recorder.pieces[1].find(u"\\par\\cf4 Console [1]="), std::u16string::npos);
  EXPECT_EQ(recorder.pieces[3],
            kHeader + u"\\par\\cf3 In [2]=\\cf2 \\par     a\\par \\cf5 Out[2]=\\cf1\\par     b\\par}");
  EXPECT_EQ(VisibleText(view()), u"In [1]=\n    1+1\nOut[1]=\n    2\n\nConsole [1]=     \nlogged\n\nIn [2]=\n    a\n"
                                 u"Out[2]=\n    b\n");
}

TEST_F(ConsoleView, ClearingKeepsTheNumbersAndTheNextHeadingStartsTheView) {
  window.Log(1, u"one");
  panel().RefreshFromPage();
  panel().OnEvaluationDone(Answer(EvalDone, u"e", u"r"));
  // Goes through the panel's command handling rather than calling ClearConsole directly.
  // SendMessage returns after the view is cleared.
  panel().SendMessage(WM_COMMAND, kPanelClearCommand, 0);
  EXPECT_EQ(view().GetWindowTextLength(), 0);
  PieceRecorder recorder(view().m_hWnd);
  window.Log(1, u"two");
  panel().RefreshFromPage();
  panel().OnEvaluationDone(Answer(EvalDone, u"f", u"s"));
  ASSERT_EQ(recorder.pieces.size(), 3u);
  // Number 2 shows that the counter survived the clearing, and the missing \par that the view
  // counts as empty.
  EXPECT_EQ(recorder.pieces[0], kHeader + u"\\cf4 Console [2]=\\cf2      \\par}");
  // Piece 2 follows the two pieces of the entry. The view has text again, so the pair's heading
  // starts with \par.
  EXPECT_NE(recorder.pieces[2].find(u"\\par\\cf3 In [2]="), std::u16string::npos);
}

TEST_F(ConsoleView, PrintingEmptiesTheInputLineAndAnAnswerFocusesIt) {
  panel().InputLine().SetWindowText(u"half typed");
  window.Log(3, u"info");
  panel().RefreshFromPage();
  EXPECT_EQ(panel().InputLine().GetWindowTextLength(), 0);
  panel().InputLine().SetWindowText(u"kept");
  panel().InputLine().EnableWindow(FALSE);
  // An answer that timed out prints nothing, so it does not empty the input line as a printed one
  // would.
  panel().OnEvaluationDone(Answer(EvalTimedOut, u"kept", u""));
  EXPECT_EQ(panel().InputLine().GetWindowTextLength(), 4) << "nothing printed, the text stays";
  EXPECT_TRUE(panel().InputLine().IsWindowEnabled());
  EXPECT_EQ(CWnd::GetFocus()->m_hWnd, panel().InputLine().m_hWnd);
}

TEST_F(ConsoleView, TextsWithRichTextSyntaxShowAsTyped) {
  // Covers loose control characters, a text that looks like a whole rich-text document, characters
  // outside ASCII, and one outside the basic plane that takes two UTF-16 units.
  const std::u16string texts[] = {
      u"a\\b {c} \\par d}",
      u"{\\rtf1 x}",
      u"\u4E2D\u6587 \u20AC caf\u00E9",
      u"\U0001F600 smile",
  };
  for (const std::u16string& text : texts) window.Log(1, text);
  panel().RefreshFromPage();
  panel().OnEvaluationDone(Answer(EvalDone, u"'{}\\\\'", u"{}\\"));
  const std::u16string visible = VisibleText(view());
  for (const std::u16string& text : texts)
    EXPECT_NE(visible.find(u"\n" + text + u"\n"), std::u16string::npos) << ombrix::WideToUtf8(text);
  EXPECT_NE(visible.find(u"    '{}\\\\'\n"), std::u16string::npos);
  EXPECT_NE(visible.find(u"    {}\\\n"), std::u16string::npos);
}

TEST_F(ConsoleView, APostedAnswerIsPrintedWhenTheMessageArrives) {
  // The record's pointer travels in wParam. The message waits in the queue until Pump dispatches
  // it, so nothing is printed before that.
  ASSERT_TRUE(PostMessageW(panel().m_hWnd, WM_EVALUATION_DONE, reinterpret_cast<WPARAM>(Answer(EvalDone, u"p", u"q")), 0));
  PanelWindow::Pump();
  EXPECT_NE(VisibleText(view()).find(u"Out[1]=\n    q"), std::u16string::npos);
}

}  // namespace
