// The notifier bar made from its template: the product toolbar with its image lists, and the
// status line through a long run of entries.
#include "addon/panel/dialog_panel_notifier.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "addon/module/module_helpers.h"
#include "platform/controls/image_list.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/toolbar.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tests/support/resource_module_scope.h"

namespace {

class NotifierBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window must exist before the toolbar can be found, and both checks are fatal so that no
    // test runs with a null handle.
    ASSERT_TRUE(bar.Create(nullptr));
    toolbar = GetDlgItem(bar.GetSafeHwnd(), kNotifierProductToolbar);
    ASSERT_NE(toolbar, nullptr);
  }
  // Declared ahead of the bar, so it is constructed first and destroyed last, and the module scope
  // lasts for the bar's whole life.
  ombrix::test::ResourceModuleScope resources{GetAddonModule()};
  CDialogPanelNotifier bar;
  // Fetched once in SetUp, so it is stale as soon as a test destroys the bar's window.
  HWND toolbar = nullptr;
};

TEST_F(NotifierBar, TheProductToolbarHasItsThreeImageListsOfFourImages) {
  // Collects the handles so that the size check at the end shows the three states do not share one
  // list.
  std::set<HIMAGELIST> lists;
  for (UINT read : {TB_GETIMAGELIST, TB_GETHOTIMAGELIST, TB_GETDISABLEDIMAGELIST}) {
    const auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, read, 0, 0));
    ASSERT_NE(list, nullptr) << read;
    lists.insert(list);
    EXPECT_EQ(ImageList_GetImageCount(list), 4) << read;
    int width = 0, height = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &width, &height));
    EXPECT_EQ(width, 16) << read;
    EXPECT_EQ(height, 16) << read;
  }
  EXPECT_EQ(lists.size(), 3u) << "one list per state";
}

TEST_F(NotifierBar, TheProductButtonDropsDownWithArrowsAndMixedButtons) {
  const auto styles = static_cast<DWORD>(SendMessageW(toolbar, TB_GETEXTENDEDSTYLE, 0, 0));
  EXPECT_EQ(styles & (TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS),
            TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  ASSERT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 1);
  TBBUTTON button{};
  ASSERT_TRUE(SendMessageW(toolbar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button)));
  EXPECT_EQ(button.iBitmap, 0);
  EXPECT_EQ(button.idCommand, 1025);
  // Tested as a bit, so the button may carry other styles as well.
  EXPECT_TRUE(button.fsStyle & BTNS_WHOLEDROPDOWN);
}

TEST_F(NotifierBar, ABarMadeAgainKeepsItsLists) {
  // Read before the window goes, since the handle is compared with the one the second window uses.
  const auto first = reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0));
  bar.DestroyWindow();
  ASSERT_TRUE(bar.Create(nullptr));
  // The fixture's handle belonged to the destroyed window, so the toolbar is looked up afresh.
  HWND again = GetDlgItem(bar.GetSafeHwnd(), kNotifierProductToolbar);
  const auto list = reinterpret_cast<HIMAGELIST>(SendMessageW(again, TB_GETIMAGELIST, 0, 0));
  EXPECT_EQ(list, first);
  // Had the second Create added the images to the kept list again, the count would be 8.
  EXPECT_EQ(ImageList_GetImageCount(list), 4) << "the list is not added to twice";
}

// What the bar's status line shows: its text, each character's format and the selection.
struct ShownLine {
  std::u16string text;
  std::vector<std::tuple<DWORD, COLORREF, COLORREF>> formats;
  CHARRANGE selection{};
  // CHARRANGE is a plain C structure without an equality operator, so its two ends are compared
  // one by one.
  bool operator==(const ShownLine& other) const {
    return text == other.text && formats == other.formats && selection.cpMin == other.selection.cpMin &&
           selection.cpMax == other.selection.cpMax;
  }
};

// Reads the text, then selects each character in turn, because the control reports formats for its
// current selection. The selection found at the start is kept in the result and put back at the
// end.
ShownLine Shown(const CDialogPanelNotifier& bar) {
  HWND line = GetDlgItem(bar.GetSafeHwnd(), kNotifierStatusLine);
  ShownLine shown;
  // One more than the length leaves room for the terminator, and the second resize drops it again:
  // a text of 5 characters gets a buffer of 6, then returns to 5.
  shown.text.resize(static_cast<std::size_t>(GetWindowTextLengthW(line)) + 1);
  shown.text.resize(static_cast<std::size_t>(GetWindowTextW(line, shown.text.data(), static_cast<int>(shown.text.size()))));
  SendMessageW(line, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&shown.selection));
  for (LONG n = 0; n < static_cast<LONG>(shown.text.size()); ++n) {
    CHARRANGE one{n, n + 1};
    SendMessageW(line, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(line, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    shown.formats.emplace_back(format.dwEffects, format.crTextColor, format.crBackColor);
  }
  // The same bar goes on receiving counts after it is read, so reading must not leave the last
  // character selected.
  SendMessageW(line, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&shown.selection));
  return shown;
}

TEST_F(NotifierBar, ALongRunOfEntriesShowsWhatAFreshBarShows) {
  struct Counts {
    int errors, logs;
  };
  // Counts grow one entry at a time up to each checkpoint; a new page starts again from none.
  const Counts checkpoints[] = {{0, 1}, {0, 9}, {0, 10}, {1, 10}, {1, 1000}, {12, 1000}, {12, 1200}, {0, 0}, {0, 2}, {3, 2}};
  Counts now{0, 0};
  for (const Counts& next : checkpoints) {
    // A fall cannot be reached by adding entries, so the new counts are set in a single call and
    // the loops below then have nothing to do. Otherwise errors are raised first, then logs, with
    // one SetCounts call per entry: from {1, 1000} to {12, 1000} that makes 11 calls.
    if (next.errors < now.errors || next.logs < now.logs) {
      now = next;
      bar.SetCounts(now.errors, now.logs);
    }
    while (now.errors < next.errors) bar.SetCounts(++now.errors, now.logs);
    while (now.logs < next.logs) bar.SetCounts(now.errors, ++now.logs);
    // The reference gets the same totals in one call, so whatever the long-running bar built up
    // step by step must match a line written at once.
    CDialogPanelNotifier fresh;
    ASSERT_TRUE(fresh.Create(nullptr));
    fresh.SetCounts(next.errors, next.logs);
    EXPECT_TRUE(Shown(bar) == Shown(fresh)) << next.errors << " errors, " << next.logs << " logs";
    // Compares the text each bar reports for itself, besides what its control displays.
    EXPECT_EQ(bar.StatusLine().text, fresh.StatusLine().text);
    fresh.DestroyWindow();
  }
}

}  // namespace
