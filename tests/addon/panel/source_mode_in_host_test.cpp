// The Source mode on a real page served over HTTP: two frames, a BASE element, a script the
// server forbids storing, syntax and run-time errors in external and inline scripts. The
// panel of the add-on's own band lists the documents and marks the line holding each fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "addon/browser/atl_quorin_panel_info.h"
#include "addon/debugger/quoringer.h"
#include "addon/panel/dialog_panel_info.h"
#include "platform/base/text_conversion.h"
#include "tests/support/addon_browser.h"
#include "tests/support/condition_wait.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

constexpr char kFaultMark[] = "// FAULT";

// The one-based number of the line of a page file that holds the fault mark.
int FaultLineOfFile(const std::string& page) {
  std::ifstream file(std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages" / page);
  std::string line;
  for (int number = 1; std::getline(file, line); ++number)
    if (line.find(kFaultMark) != std::string::npos) return number;
  return 0;
}

struct MarkedLine {
  int line = 0;  // from 1, in the text as if unwrapped
  std::string text;
};

class SourceModeInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(addon.ok());
    fixture.server().ServeText("/pages/source_mode/lib/private.js", "text/javascript", "var kept = 'private';", 200,
                               {{"Cache-Control", "no-store"}});
    window = OpenWindow(fixture);
    ASSERT_TRUE(WaitForCondition([] { return g_bDebuggerConnected.load(); }));
  }
  void TearDown() override {
    if (!window) return;
    window->Run([&] { ShowBand(*window, false); });
    window->Close();
  }
  CDialogPanelInfo* Panel() {
    const auto band = OpenBandOf(*window);
    const auto input = band ? band.As<IATLQuorinPanelInfo>() : nullptr;
    return input ? static_cast<CATLQuorinPanelInfo*>(input.Get())->Panel() : nullptr;
  }
  std::vector<std::u16string> Documents(CDialogPanelInfo& panel) {
    std::vector<std::u16string> entries;
    for (int i = 0; i < panel.DocumentList().GetCount(); ++i) {
      std::u16string text;
      panel.DocumentList().GetLBText(i, text);
      entries.push_back(text);
    }
    return entries;
  }
  // The line the source view marks after the error is chosen: the caret's, unwrapped.
  MarkedLine Choose(CDialogPanelInfo& panel, HTREEITEM error) {
    panel.ErrorTree().SelectItem(error);
    CRichEditCtrlPellix& view = panel.SourceView();
    LONG caret = 0, end = 0;
    view.GetSel(caret, end);
    const CRichEditCtrl& lines = *view.Shadow();
    const int line = lines.LineFromChar(caret);
    std::u16string text;
    lines.GetWindowText(text);
    std::size_t start = 0;
    for (int n = 0; n < line; ++n) start = text.find(u"\r\n", start) + 2;
    return {line + 1, WideToUtf8(text.substr(start, text.find(u"\r\n", start) - start))};
  }

  HostFixture fixture;
  AddonRegistration addon{Band::None, Debugger::On};
  std::unique_ptr<host::BrowserWindow> window;
};

TEST_F(SourceModeInHost, EveryFaultIsMarkedOnItsOwnLineAndTheListNamesWhatTheCacheHolds) {
  const std::u16string page = fixture.HttpUrl("source_mode/index.html");
  ASSERT_TRUE(NavigateAndSettle(*window, page));
  // The page record belongs to the window's thread: its counts are read there.
  const auto errors = [&] {
    std::size_t count = 0;
    window->Run([&] { count = CountsOfPage(*window).errors; });
    return count;
  };
  ASSERT_TRUE(WaitForCondition([&] { return errors() == 4; })) << errors();
  bool opened = false;
  window->Run([&] { opened = ShowBand(*window, true); });
  ASSERT_TRUE(opened);

  window->Run([&] {
    CDialogPanelInfo* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const std::u16string folder = page.substr(0, page.rfind(u'/') + 1);
    const std::vector<std::u16string> documents = {
        u"", u"broken.js", folder + u"index.html", folder + u"left.html", folder + u"right.html", u"right.js"};
    EXPECT_EQ(Documents(*panel), documents) << "the script that may not be stored is left out";
    EXPECT_TRUE(panel->DocumentList().IsWindowEnabled());

    const struct {
      const char* node;  // how the node's text begins
      const char* file;  // the external file holding the fault; null for an inline script
    } faults[] = {
        {"Syntax error (line ", "source_mode/lib/broken.js"},
        {"TypeError: cannot read property 'count'", "source_mode/right.js"},
        {"TypeError: cannot read property 'call'", nullptr},
        {"Syntax error (line ", nullptr},
    };
    CTreeCtrl& tree = panel->ErrorTree();
    HTREEITEM node = tree.GetRootItem();
    for (const auto& fault : faults) {
      ASSERT_NE(node, nullptr) << fault.node;
      const MarkedLine marked = Choose(*panel, node);
      EXPECT_NE(marked.text.find(kFaultMark), std::string::npos) << fault.node << ": line " << marked.line << " is \""
                                                                 << marked.text << "\"";
      if (fault.file) {
        EXPECT_EQ(marked.line, FaultLineOfFile(fault.file)) << fault.node;
      }
      EXPECT_EQ(panel->DocumentList().GetCurSel(), 0) << "the list went back to its empty entry";
      node = tree.GetNextSiblingItem(node);
    }
  });
}

}  // namespace
}  // namespace ombrix::test
