// Dialog base classes in a browser older than version 8 (this program reports no version).
#include "addon/settings/dialog_pellix.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/framework/resource_handle.h"
#include "addon/settings/browser_version.h"
#include "addon/settings/property_sheet_pellix.h"
#include "tests/addon/settings/pellix_operator.h"

using namespace ombrix::test;

TEST(DialogPellixStandardRun, WithoutVersionEightTheDialogRunsDirectly) {
  AfxSetResourceHandle(nullptr);
  EXPECT_FALSE(IsBrowserVersion8OrLater());
  CTestPellixDialog dialog;
  std::thread operatorThread([] {
    HWND shown = WaitForVisibleDialog(u"Pellix test");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(DialogsTitled(u"Pellix test").size(), 1u) << "no host box";
    SendMessageW(GetDlgItem(shown, 600), BM_CLICK, 0, 0);
    SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), 42);
  operatorThread.join();
  EXPECT_EQ(dialog.m_nOption, BST_CHECKED) << "data exchange moved the check box into the member";
}

TEST(DialogPellixStandardRun, APropertySheetRunsDirectlyAndReturnsItsResult) {
  AfxSetResourceHandle(nullptr);
  CTestPage page;
  CPropertySheetPellix sheet(u"Test sheet", nullptr, 0);
  sheet.AddPage(&page);
  std::thread operatorThread([] {
    HWND shown = WaitForVisibleDialog(u"Test sheet");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(DialogsTitled(u"Dialog").empty()) << "no host box";
    EXPECT_NE(GetDlgItem(shown, ID_APPLY_NOW), nullptr);
    SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  operatorThread.join();
  EXPECT_TRUE(page.m_bApplied);
}

TEST(DialogPellixStandardRun, CancellingTheSheetAnswersCancel) {
  AfxSetResourceHandle(nullptr);
  CTestPage page;
  CPropertySheetPellix sheet(u"Cancelled sheet", nullptr, 0);
  sheet.AddPage(&page);
  std::thread operatorThread([] {
    HWND shown = WaitForVisibleDialog(u"Cancelled sheet");
    ASSERT_NE(shown, nullptr);
    SendMessageW(GetDlgItem(shown, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  operatorThread.join();
  EXPECT_FALSE(page.m_bApplied);
}
