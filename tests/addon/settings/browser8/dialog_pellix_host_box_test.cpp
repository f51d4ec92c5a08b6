// Dialog base classes in a browser of version 8 (this program's version resource says 8.0).
#include "addon/settings/dialog_pellix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/controls/activation_context.h"
#include "addon/settings/browser_version.h"
#include "addon/settings/property_sheet_pellix.h"
#include "tests/addon/settings/pellix_operator.h"
#include "tests/support/resource_module_scope.h"

using namespace ombrix::test;

// The dialog and its host box share a caption, so the visible one is taken as the dialog and any
// other as the host. The operator presses OK, yet 42 is expected instead of IDOK, so the result
// has to be the one the inner dialog ended with.
TEST(DialogPellixHostBox, TheHostBoxIsNeverShownAndTheResultIsTheInnerRuns) {
  const ombrix::test::ResourceModuleScope executable(nullptr);
  ASSERT_TRUE(IsBrowserVersion8OrLater());
  CTestPellixDialog dialog;
  std::atomic<bool> hostSeen{false}, hostVisible{false};
  std::thread operatorThread([&] {
    HWND shown = WaitForVisibleDialog(u"Pellix test");
    ASSERT_NE(shown, nullptr);
    for (const auto& sighting : DialogsTitled(u"Pellix test"))
      if (sighting.window != shown) {
        hostSeen = true;
        hostVisible = sighting.visible;
      }
    SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), 42);
  // The flags are read after the join, when the operator has finished writing them. As hostVisible
  // starts out false, its check means something only together with hostSeen.
  operatorThread.join();
  EXPECT_TRUE(hostSeen) << "the dialog runs inside a host box made from the same template";
  EXPECT_FALSE(hostVisible);
  EXPECT_TRUE(DialogsTitled(u"Pellix test").empty()) << "both are gone";
  // Starts as a non-null value, so a null afterwards shows that GetCurrentActCtx really reported
  // no active context.
  HANDLE current = reinterpret_cast<HANDLE>(1);
  GetCurrentActCtx(&current);
  EXPECT_EQ(current, nullptr) << "the activation context is deactivated afterwards";
}

TEST(DialogPellixHostBox, APropertySheetRunsInTheHiddenHostAndReturnsItsResult) {
  const ombrix::test::ResourceModuleScope executable(nullptr);
  CTestPage page;
  CPropertySheetPellix sheet(u"Host sheet", nullptr, 0);
  sheet.AddPage(&page);
  std::atomic<bool> hostHidden{false}, ownedByHost{false};
  std::thread operatorThread([&] {
    HWND shown = WaitForVisibleDialog(u"Host sheet");
    ASSERT_NE(shown, nullptr);
    // Here the host has a caption of its own, unlike the sheet's, so it is searched for by that
    // name; exactly one match is required before hosts[0] is used.
    auto hosts = DialogsTitled(u"Dialog");
    ASSERT_EQ(hosts.size(), 1u);
    hostHidden = !hosts[0].visible;
    // The sheet was constructed with a null parent, so an owner equal to the host box must have
    // been supplied while DoModal ran.
    ownedByHost = GetWindow(shown, GW_OWNER) == hosts[0].window;
    SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  operatorThread.join();
  EXPECT_TRUE(hostHidden);
  EXPECT_TRUE(ownedByHost) << "the host box is the sheet's parent";
  EXPECT_TRUE(page.m_bApplied);
}
