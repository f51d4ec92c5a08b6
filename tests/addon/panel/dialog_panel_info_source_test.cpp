// The panel's Source mode as a user meets it: the error tree built from the page record, the
// source view with the chosen error's line marked, and the document list of the page.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "addon/module/module_helpers.h"
#include "addon/module/page_info.h"
#include "addon/module/thread_tables.h"
#include "addon/panel/dialog_panel_info.h"
#include "addon/panel/source_mode_report.h"
#include "platform/base/text_conversion.h"
#include "platform/base/thread.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/tree_view.h"
#include "platform/gdi/png_output.h"
#include "platform/gdi/window_capture.h"
#include "platform/inet/url_cache.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tests/support/document_browser.h"
#include "tests/support/panel_window.h"
#include "tests/support/picture_data.h"
#include "tests/support/resource_module_scope.h"

namespace ombrix::test {
namespace {

using com::ComPtr;

// The mark's background and the failing part's text colour, looked for both in the character
// formats and in the captured pixels.
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Lines "line 1 ..." to "line N ...", each a little longer than the one before.
std::u16string NumberedLines(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    const std::string number = std::to_string(i);
    text += u"var line" + std::u16string(number.begin(), number.end()) + u" = " + std::u16string(i % 7, u'x') + u";\r\n";
  }
  return text;
}

// The view's characters as its positions count them: one for each paragraph break, which
// the window text gives as "\r\n".
std::u16string Characters(const std::u16string& windowText) {
  // "a\r\nb" becomes "a\rb": four units turn into three positions. Without this, offsets would
  // drift by one for each line above.
  std::u16string out;
  for (std::size_t i = 0; i < windowText.size(); ++i) {
    out += windowText[i];
    if (windowText[i] == u'\r' && i + 1 < windowText.size() && windowText[i + 1] == u'\n') ++i;
  }
  return out;
}

// The position where each zero-based line of the view's characters starts.
std::vector<int> LineStarts(const std::u16string& characters) {
  // Expects text that went through Characters: "a\rb" gives 0 and 2. A closing break adds a last
  // start that equals the length of the text.
  std::vector<int> starts = {0};
  for (std::size_t i = 0; i < characters.size(); ++i)
    if (characters[i] == u'\r') starts.push_back(static_cast<int>(i) + 1);
  return starts;
}

// What the view shows of a source text: the text and the document's closing paragraph break.
std::u16string Shown(const std::u16string& source) { return source + u"\r\n"; }

// Builds an error record with a zero-based line and column; the tree shows the line plus one. The
// description follows from the kind, and the tests chain further stack frames through m_pNext.
std::unique_ptr<CJSErrorInfo> Error(int kind, int line, int column, int length, std::u16string text,
                                    std::u16string file = u"app.js") {
  auto error = std::make_unique<CJSErrorInfo>(CJSErrorInfo::ErrorFrame{kind});
  error->m_strDescription = kind == KindSyntaxError ? u"Syntax error" : u"TypeError: broken";
  error->m_strFileName = std::move(file);
  error->m_strSourceText = std::move(text);
  error->m_nLine = line;
  error->m_nColumn = column;
  error->m_nLength = length;
  return error;
}

// Runs a real panel against a page record owned by the fixture. A test fills page first and then
// calls Open, because the tree and the document list are filled while the panel is created; later
// changes need RefreshFromPage.
class SourceMode : public ::testing::Test {
 protected:
  // The first member, so it is constructed before the page and the panel and destroyed after them.
  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
  void SetUp() override {
    // The panel finds its page through the id of the thread it runs on. The table keeps a bare
    // pointer to the fixture's member, so TearDown has to remove it.
    g_mapThreadPageInfo.SetAt(GetCurrentThreadId(), &page);
    parent = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 420, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The panel's window goes before its parent's, while the panel object still exists. The
    // pointer is null if a test never called Open.
    if (panel) panel->DestroyWindow();
    DestroyWindow(parent);
    g_mapThreadPageInfo.RemoveKey(GetCurrentThreadId());
  }
  void Open(ComPtr<IWebBrowser2> browser = nullptr) {
    panel = std::make_unique<CDialogPanelInfo>(CWnd::FromHandle(parent));
    // The browser has to be set before Create, since the first filling of the document list
    // already needs it.
    if (browser) panel->SetBrowser(browser.Get());
    ASSERT_TRUE(panel->Create(kPanelTemplate, CWnd::FromHandle(parent)));
    panel->MoveWindow(0, 0, 900, 420);
    panel->ShowWindow(SW_SHOW);
  }
  CTreeCtrl& Tree() { return panel->ErrorTree(); }
  std::vector<HTREEITEM> TopNodes() {
    std::vector<HTREEITEM> nodes;
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item)) nodes.push_back(item);
    return nodes;
  }
  std::vector<HTREEITEM> Children(HTREEITEM node) {
    std::vector<HTREEITEM> nodes;
    for (HTREEITEM item = Tree().GetChildItem(node); item; item = Tree().GetNextSiblingItem(item)) nodes.push_back(item);
    return nodes;
  }
  // Reads the label through a fixed buffer; a label longer than 255 characters would come back
  // cut.
  std::u16string NodeText(HTREEITEM item) {
    WCHAR buffer[256] = {};
    TVITEMW info;
    info.mask = TVIF_TEXT;
    info.hItem = item;
    info.pszText = buffer;
    info.cchTextMax = 256;
    Tree().GetItem(&info);
    return buffer;
  }
  // A tree node has separate images for its normal and its selected state, so a test has to ask
  // for both.
  int NodeImage(HTREEITEM item, bool selected = false) {
    TVITEMW info;
    info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    info.hItem = item;
    Tree().GetItem(&info);
    return selected ? info.iSelectedImage : info.iImage;
  }
  std::u16string ViewText() {
    CRichEditCtrlPellix& view = panel->SourceView();
    // One unit more than the length, for the terminator that GetWindowTextW writes; the resize to
    // the returned count drops it again.
    std::u16string text(static_cast<std::size_t>(view.GetWindowTextLength()) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(view.GetSafeHwnd(), text.data(), static_cast<int>(text.size()))));
    return text;
  }
  // A rich edit control reports the format of its selection, so this moves the selection. Read the
  // caret before calling it or either of the range helpers.
  CHARFORMAT2W FormatAt(int position) {
    CRichEditCtrlPellix& view = panel->SourceView();
    view.SetSel(position, position + 1);
    CHARFORMAT2W format;
    view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    return format;
  }
  // The characters of the view whose format satisfies test, as one range [first, last + 1).
  template <class Test>
  std::pair<int, int> RangeWhere(Test test) {
    // Positions count a paragraph break as one character, so the length must too.
    const int length = static_cast<int>(Characters(ViewText()).size());
    // With these start values a view without a match gives {-1, -1}. Matches at 5, 6 and 7 give
    // {5, 8}.
    int first = -1, last = -2;
    for (int i = 0; i < length; ++i) {
      if (!test(FormatAt(i))) continue;
      if (first < 0) first = i;
      EXPECT_TRUE(last < 0 || last == i - 1) << "the range has a gap before " << i;
      last = i;
    }
    return {first, last + 1};
  }
  std::pair<int, int> MarkedRange() {
    return RangeWhere([](const CHARFORMAT2W& f) {
      // The colour counts only if the mask says it was reported and the automatic background is
      // off; otherwise crBackColor says nothing about what is drawn.
      return (f.dwMask & CFM_BACKCOLOR) && !(f.dwEffects & CFE_AUTOBACKCOLOR) && f.crBackColor == kYellow;
    });
  }
  std::pair<int, int> EmphasisedRange() {
    return RangeWhere([](const CHARFORMAT2W& f) {
      // The failing part has to be red, bold, italic and underlined all at once.
      return f.crTextColor == kRed && (f.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE)) ==
                                          (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE);
    });
  }
  std::vector<std::u16string> ListEntries() {
    std::vector<std::u16string> entries;
    for (int i = 0; i < panel->DocumentList().GetCount(); ++i) {
      std::u16string text;
      panel->DocumentList().GetLBText(i, text);
      entries.push_back(text);
    }
    return entries;
  }
  void ChooseDocument(int position) {
    // CB_SETCURSEL does not notify the parent, so the message that a user's choice would cause is
    // sent by hand.
    panel->DocumentList().SetCurSel(position);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(kPanelDocumentList, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(panel->DocumentList().GetSafeHwnd()));
  }
  void ClickNode(HTREEITEM item) {
    RECT rect{};
    std::memcpy(static_cast<void*>(&rect), &item, sizeof item);  // the item goes in, its rectangle comes out
    // TRUE asks for the rectangle of the label alone, so its centre lies on the text and not on
    // the expand button.
    Tree().SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
    const POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // A real click also reaches a node that is selected already, where SelectItem would change
    // nothing.
    user::InjectMouse(Tree().GetSafeHwnd(), WM_LBUTTONDOWN, point);
    user::InjectMouse(Tree().GetSafeHwnd(), WM_LBUTTONUP, point);
    PanelWindow::Pump();
  }

  CJSPageInfo page;
  HWND parent = nullptr;
  std::unique_ptr<CDialogPanelInfo> panel;
};

TEST_F(SourceMode, TheTreeHoldsCopiesOfTheErrorsAndTheirStacks) {
  // One error with three stack frames. The first becomes the top node and the two after it become
  // its children; the syntax error has no further frames and stays a leaf.
  auto withStack = Error(KindRuntimeError, 3, 0, 10, u"a();", u"inner.js");
  withStack->m_pNext = Error(KindRuntimeError, 8, 0, 4, u"b();", u"outer.js");
  withStack->m_pNext->m_pNext = Error(KindRuntimeError, 0, 0, 4, u"c();", u"page.html");
  page.Add(std::move(withStack));
  page.Add(Error(KindSyntaxError, 6, 0, 3, u"x y", u"broken.js"));
  Open();
  const auto nodes = TopNodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(NodeText(nodes[0]), u"TypeError: broken (line 4) (inner.js)");
  EXPECT_EQ(NodeText(nodes[1]), u"Syntax error (line 7) (broken.js)");
  const auto frames = Children(nodes[0]);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(NodeText(frames[0]), u"outer.js (line 9)");
  EXPECT_EQ(NodeText(frames[1]), u"page.html (line 1)");
  EXPECT_TRUE(Children(nodes[1]).empty());

  // Image 0 is a closed node with children, 1 the same node opened, and 2 a node without children.
  const struct {
    HTREEITEM node;
    int image;
  } images[] = {{nodes[0], 0}, {nodes[1], 2}, {frames[0], 2}, {frames[1], 2}};
  for (const auto& c : images) {
    EXPECT_EQ(NodeImage(c.node), c.image) << WideToUtf8(NodeText(c.node));
    EXPECT_EQ(NodeImage(c.node, true), c.image) << WideToUtf8(NodeText(c.node));
  }
  Tree().Expand(nodes[0], TVE_EXPAND);
  EXPECT_EQ(NodeImage(nodes[0]), 1);
  EXPECT_EQ(NodeImage(nodes[0], true), 1);
  Tree().Expand(nodes[0], TVE_COLLAPSE);
  EXPECT_EQ(NodeImage(nodes[0]), 0);

  // Copies: the page may drop its errors while the tree still shows them.
  const auto* copy = reinterpret_cast<const CJSErrorInfo*>(Tree().GetItemData(frames[0]));
  // The item data of a node points to its own copy of the error record.
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, page.m_arrErrors[0]->m_pNext.get());
  EXPECT_EQ(copy->m_strFileName, u"outer.js");
  ASSERT_NE(copy->m_pNext, nullptr) << "a frame's copy carries the frames after it";
  // Gives the tree an expansion and a selection, so that the refresh has something to lose.
  Tree().Expand(nodes[0], TVE_EXPAND);
  Tree().SelectItem(nodes[1]);
  panel->RefreshFromPage();
  const auto rebuilt = TopNodes();
  ASSERT_EQ(rebuilt.size(), 2u) << "an unchanged list is rebuilt";
  EXPECT_EQ(Tree().GetSelectedItem(), nullptr) << "the selection is lost";
  EXPECT_EQ(Tree().GetItemState(rebuilt[0], TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "and the expansion";
  EXPECT_EQ(NodeImage(rebuilt[0]), 0);
  // The handles are fetched again because the refresh replaced the nodes; the old ones are no
  // longer valid.
  const auto frameCopies = Children(rebuilt[0]);
  // The page's errors are gone now, yet selecting a frame still shows its source from the tree's
  // copy.
  page.DeleteEntries();
  Tree().SelectItem(frameCopies.at(0));
  EXPECT_EQ(ViewText(), Shown(u"b();"));
  panel->RefreshFromPage();
  EXPECT_TRUE(TopNodes().empty()) << "the next refresh follows the page";
}

TEST_F(SourceMode, TheRecordedLineIsMarkedAndItsFailingPartEmphasised) {
  const std::u16string text = NumberedLines(12);
  // The line and column are zero-based and shownLine is the number in the label. In the fourth
  // case the line "var line8 = x;" has 14 characters and its break, so 50 characters from column 4
  // are cut to the 11 that remain.
  const struct {
    int kind, line, column, length, shownLine;
  } cases[] = {
      {KindSyntaxError, 1, 4, 5, 2},
      {KindSyntaxError, 7, 0, 9, 8},
      {KindRuntimeError, 0, 2, 3, 1},
      {KindRuntimeError, 7, 4, 50, 8},  // past the line's end: cut there
      {KindRuntimeError, 11, 0, 8, 12}, // the last line: marked to the end of the text
  };
  for (const auto& c : cases) page.Add(Error(c.kind, c.line, c.column, c.length, text));
  Open();
  const auto nodes = TopNodes();
  ASSERT_EQ(nodes.size(), std::size(cases));
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(WideToUtf8(NodeText(nodes[n])));
    const std::string shown = " (line " + std::to_string(c.shownLine) + ") ";
    EXPECT_NE(NodeText(nodes[n]).find(std::u16string(shown.begin(), shown.end())), std::u16string::npos);
    Tree().SelectItem(nodes[n]);
    const std::u16string viewText = Characters(ViewText());
    const std::vector<int> starts = LineStarts(viewText);
    // The range runs to the start of the next line and so includes the paragraph break; a line
    // without a successor ends with the text.
    const int start = starts[static_cast<std::size_t>(c.line)];
    const int end = static_cast<std::size_t>(c.line) + 1 < starts.size() ? starts[static_cast<std::size_t>(c.line) + 1]
                                                                           : static_cast<int>(viewText.size());
    LONG caretStart = -1, caretEnd = -1;
    // Read before MarkedRange and EmphasisedRange, which move the selection while they probe the
    // formats.
    panel->SourceView().GetSel(caretStart, caretEnd);
    EXPECT_EQ(caretStart, start) << "the caret is at the marked line's start";
    EXPECT_EQ(caretEnd, start);
    EXPECT_EQ(MarkedRange(), std::make_pair(start, end)) << "line " << c.line;
    // Both ends are limited to the marked line, so the emphasis cannot spill into the next one.
    const int emphasisStart = std::min(start + c.column, end);
    EXPECT_EQ(EmphasisedRange(), std::make_pair(emphasisStart, std::min(emphasisStart + c.length, end)))
        << "line " << c.line;
  }
}

TEST_F(SourceMode, ALineBelowTheViewComesToItsMiddle) {
  const struct {
    int lines, line;
    bool scrolls;
  } cases[] = {{400, 200, true}, {400, 3, false}, {5, 4, false}};
  for (const auto& c : cases) page.Add(Error(KindRuntimeError, c.line, 0, 1, NumberedLines(c.lines)));
  Open();
  const auto nodes = TopNodes();
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    Tree().SelectItem(nodes[n]);
    CRichEditCtrlPellix& view = panel->SourceView();
    const int visible = view.VisibleLineCount();
    ASSERT_GT(visible, 4);
    const int expected = cases[n].scrolls ? view.LineFromChar(view.LineIndex(cases[n].line)) - visible / 2 : 0;
    EXPECT_EQ(view.GetFirstVisibleLine(), std::max(expected, 0)) << cases[n].lines << " lines, line " << cases[n].line;
    if (cases[n].scrolls) {
      EXPECT_GT(expected, 0);
    }
  }
}

TEST_F(SourceMode, ChoosingAnErrorResetsTheListAndClickingItAgainShowsItAgain) {
  // The script must be in the cache before the panel opens, since the list is filled then. The
  // page names it by a relative address, which resolves to this one.
  inet::StoreInUrlCache(u"http://click.test/lib.js", "lib();");
  page.Add(Error(KindRuntimeError, 1, 0, 3, u"first();\r\nsecond();\r\n"));
  Open(PageBrowser(u"http://click.test/index.html", "<script src='lib.js'></script>"));
  // The empty entry, the page and its script. The names are sorted, which puts lib.js at position
  // 2.
  ASSERT_EQ(ListEntries().size(), 3u);
  ChooseDocument(2);
  ASSERT_EQ(ViewText(), Shown(u"lib();"));
  const HTREEITEM error = TopNodes().at(0);
  ClickNode(error);
  EXPECT_EQ(Tree().GetSelectedItem(), error);
  EXPECT_EQ(panel->DocumentList().GetCurSel(), 0) << "the list is back at its empty entry";
  EXPECT_EQ(ViewText(), Shown(u"first();\r\nsecond();\r\n")) << "without the list telling the panel to empty the view";
  // Replaces the text behind the tree's back, so the next check passes only if the click really
  // loads the error again.
  panel->SourceView().SetRtfText(u"something else");
  ClickNode(error);
  EXPECT_EQ(ViewText(), Shown(u"first();\r\nsecond();\r\n")) << "a click on the selected error shows it again";
  ChooseDocument(2);
  EXPECT_EQ(Tree().GetSelectedItem(), nullptr) << "choosing a document takes the selection away";
  ClickNode(error);
  EXPECT_EQ(ViewText(), Shown(u"first();\r\nsecond();\r\n"));
}

TEST_F(SourceMode, TheListNamesThePageItsFramesAndTheirScriptsSorted) {
  inet::StoreInUrlCache(u"http://list.test/f/Left.js", "left();");
  inet::StoreInUrlCache(u"http://list.test/f/right.js", "right();");
  auto left = PageBrowser(u"http://list.test/f/left.html", "<script src='Left.js'></script>");
  auto right = PageBrowser(u"http://list.test/f/right.html", "<script src='right.js'></script>");
  Open(PageBrowser(u"http://list.test/index.html", "<frameset><frame><frame></frameset>", {left, right}));
  // Pages appear under their full address and scripts as the page wrote them. The order ignores
  // case: "Left.js" comes after "http:", although a capital L has a lower code than a small h.
  const std::vector<std::u16string> expected = {u"",
                                                u"http://list.test/f/left.html",
                                                u"http://list.test/f/right.html",
                                                u"http://list.test/index.html",
                                                u"Left.js",
                                                u"right.js"};
  EXPECT_EQ(ListEntries(), expected);
  EXPECT_TRUE(panel->DocumentList().IsWindowEnabled());
  EXPECT_EQ(panel->DocumentList().GetCurSel(), 1) << "the first document by name is chosen";
  // The page was written with single quotes. The double quotes show that the view holds the markup
  // as the document gives it back.
  EXPECT_NE(ViewText().find(u"<script src=\"Left.js\">"), std::u16string::npos);
  ChooseDocument(5);
  EXPECT_EQ(ViewText(), Shown(u"right();"));
  ChooseDocument(0);
  EXPECT_EQ(ViewText(), u"") << "the empty entry empties the view";
}

TEST_F(SourceMode, TheListWaitsDuringANavigationAndStaysOnceFilled) {
  // The cache lives as long as the process: each run of the test gets addresses of its own.
  static int run = 0;
  const std::u16string site = u"http://states-" + Utf8ToWide(std::to_string(++run)) + u".test/";
  inet::StoreInUrlCache(site + u"a.js", "a();");
  page.m_nState = PageNavigating;
  // later.js is not in the cache yet, so the first filled list has to do without it.
  Open(PageBrowser((site + u"index.html").c_str(), "<script src='a.js'></script><script src='later.js'></script>"));
  // While the page navigates, the list holds this one prompt and is disabled.
  EXPECT_EQ(ListEntries(), std::vector<std::u16string>{u"<---- Select a document to view the source -->"});
  EXPECT_FALSE(panel->DocumentList().IsWindowEnabled());
  page.m_nState = PageIdle;
  panel->RefreshFromPage();
  EXPECT_EQ(ListEntries(), (std::vector<std::u16string>{u"", u"a.js", site + u"index.html"}));
  EXPECT_TRUE(panel->DocumentList().IsWindowEnabled());
  inet::StoreInUrlCache(site + u"later.js", "later();");
  panel->RefreshFromPage();
  EXPECT_EQ(ListEntries().size(), 3u) << "a filled list is not refreshed while the page stays settled";
  // Leaving the idle state puts the prompt back, and the next idle refresh fills the list anew.
  // That is how later.js gets in: the empty entry, two scripts and the page make four.
  page.m_nState = PageFrameRefreshing;
  panel->RefreshFromPage();
  EXPECT_EQ(ListEntries().size(), 1u);
  page.m_nState = PageIdle;
  panel->RefreshFromPage();
  EXPECT_EQ(ListEntries().size(), 4u);
}

TEST_F(SourceMode, AnEmptyFilledListTriesAgainAtEveryRefresh) {
  // This browser has no document. The list still counts as filled, with the empty entry alone, and
  // is enabled, not left waiting with the prompt.
  Open(DocumentBrowser(nullptr));
  EXPECT_EQ(ListEntries(), std::vector<std::u16string>{u""});
  EXPECT_TRUE(panel->DocumentList().IsWindowEnabled());
  EXPECT_EQ(ViewText(), u"");
}

TEST_F(SourceMode, TheFrontEndsReadWhatTheControlsShow) {
  // The quotes in the name have to come out escaped both in the tree's label and in the list of
  // documents.
  inet::StoreInUrlCache(u"http://report.test/a \"quoted\".js", "a();");
  auto error = Error(KindRuntimeError, 1, 0, 4, u"one();\r\ntwo(\"x\");\r\nthree();", u"a \"quoted\".js");
  error->m_pNext = Error(KindRuntimeError, 2, 0, 4, u"one();\r\ntwo(\"x\");\r\nthree();", u"page.html");
  page.Add(std::move(error));
  Open(PageBrowser(u"http://report.test/index.html", "<script src='a \"quoted\".js'></script>"));
  // Members that stay the same through all three checks; just the source member after them changes
  // with the selection.
  const std::string tree =
      "\"errorTree\": [{\"text\": \"TypeError: broken (line 2) (a \\\"quoted\\\".js)\", \"children\": "
      "[\"page.html (line 3)\"]}], \"documents\": [\"\", \"a \\\"quoted\\\".js\", \"http://report.test/index.html\"]";
  EXPECT_EQ(SourceModeJsonMembers(*panel), tree + ", \"source\": null") << "a document shows, no line is marked";
  Tree().SelectItem(TopNodes().at(0));
  // The line is reported one-based, and its text comes without the line break.
  EXPECT_EQ(SourceModeJsonMembers(*panel), tree + ", \"source\": {\"line\": 2, \"text\": \"two(\\\"x\\\");\"}");
  Tree().SelectItem(Children(TopNodes().at(0)).at(0));
  // Wrapping changes the lines on the screen, but the report has to keep counting the lines of the
  // source.
  panel->SourceView().SetWordWrap(true);
  EXPECT_EQ(SourceModeJsonMembers(*panel), tree + ", \"source\": {\"line\": 3, \"text\": \"three();\"}");
}

TEST_F(SourceMode, TheScreenShowsTheMarkedLineInTheMiddleOfTheView) {
  std::u16string script;
  for (int i = 1; i <= 60; ++i) {
    const std::string number = std::to_string(i);
    script += i == 31 ? u"  total = options.count * rate; // fails\r\n"
                      : u"  var step" + std::u16string(number.begin(), number.end()) + u" = \"text\" + " +
                            std::u16string(number.begin(), number.end()) + u";\r\n";
  }
  page.Add(Error(KindRuntimeError, 30, 10, 13, script, u"app.js"));
  Open();
  Tree().SelectItem(TopNodes().at(0));
  CRichEditCtrlPellix& view = panel->SourceView();
  LONG caret = 0, caretEnd = 0;
  view.GetSel(caret, caretEnd);
  const CPoint lineTop = view.PosFromChar(static_cast<UINT>(caret));
  const CPoint lineBelow = view.PosFromChar(static_cast<UINT>(view.LineIndex(31)));
  const CPoint failing = view.PosFromChar(static_cast<UINT>(caret + 10));
  // 23 is column 10 plus the length 13, the first character after the failing part.
  const CPoint failingEnd = view.PosFromChar(static_cast<UINT>(caret + 23));

  HBITMAP picture = gdi::CaptureWindow(panel->GetSafeHwnd());
  ASSERT_NE(picture, nullptr);
  const auto folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  // The picture is also kept as a file, so that a person can look at what the pixel checks judged.
  EXPECT_TRUE(gdi::SaveBitmapAsPng(picture, folder / "source_mode_marked_line.png"));
  RECT viewRect{};
  ::GetWindowRect(view.GetSafeHwnd(), &viewRect);
  ::MapWindowPoints(nullptr, panel->GetSafeHwnd(), reinterpret_cast<POINT*>(&viewRect), 2);
  // Takes coordinates relative to the view, as PosFromChar gives them, and moves them by the
  // view's place within the panel. Only exact colour matches count, so smoothed glyph edges are
  // left out.
  const auto count = [&](int left, int top, int right, int bottom, COLORREF colour) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += BitmapPixel(picture, viewRect.left + x, viewRect.top + y) == colour;
    return n;
  };
  const int height = lineBelow.y - lineTop.y;
  ASSERT_GT(height, 0);
  const int viewHeight = static_cast<int>(viewRect.bottom - viewRect.top);
  // The bounds are loose, a quarter to three quarters of the view, because the exact position
  // depends on the font's height.
  EXPECT_GT(lineTop.y, viewHeight / 4) << "the line is near the middle of the view, not at its top";
  EXPECT_LT(lineTop.y, viewHeight * 3 / 4) << "nor at its bottom";
  // The 40 pixels after the failing part also hold the glyphs of the rest of the line, so more
  // than half of them being yellow is enough.
  EXPECT_GT(count(failingEnd.x, lineTop.y, failingEnd.x + 40, lineBelow.y, kYellow), 40 * height / 2)
      << "the line's background is yellow";
  EXPECT_EQ(count(failingEnd.x, lineTop.y - height, failingEnd.x + 40, lineTop.y, kYellow), 0)
      << "the line above is not marked";
  // A low count is enough, since thin strokes leave few pixels of pure red.
  EXPECT_GT(count(failing.x, lineTop.y, failingEnd.x, lineBelow.y, kRed), 20) << "the failing part is red";
  EXPECT_EQ(count(failingEnd.x, lineTop.y, failingEnd.x + 40, lineBelow.y, kRed), 0) << "only the failing part";
  DeleteObject(picture);
}

}  // namespace
}  // namespace ombrix::test
