// Dialog base classes in a browser older than version 8 (this program reports no version).
#include "addon/settings/dialog_pellix.h"

#include <gtest/gtest.h>

#include "addon/settings/browser_version.h"
#include "addon/settings/property_sheet_pellix.h"
#include "tests/addon/settings/pellix_operator.h"
#include "tests/support/dialog_operator.h"
#include "tests/support/resource_module_scope.h"

using namespace ombrix::test;

TEST(DialogPellixStandardRun, WithoutVersionEightTheDialogRunsDirectly) {
  // Templates 500 and 501 belong to the test program, so resources are looked up in the executable
  // while this scope lives.
  const ombrix::test::ResourceModuleScope executable(nullptr);
  EXPECT_FALSE(IsBrowserVersion8OrLater());
  CTestPellixDialog dialog;
  INT_PTR answer = 0;
  {
    Operator user([] {
      HWND shown = WaitForVisibleDialog(u"Pellix test");
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(DialogsTitled(u"Pellix test").size(), 1u) << "no host box";
      // The box is checked before OK is pressed, because OnOK copies the controls into the members
      // with UpdateData and then ends the run with 42. In the other order m_nOption would stay 0.
      SendMessageW(GetDlgItem(shown, 600), BM_CLICK, 0, 0);
      SendMessageW(GetDlgItem(shown, IDOK), BM_CLICK, 0, 0);
    });
    answer = dialog.DoModal();
  }
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(dialog.m_nOption, BST_CHECKED) << "data exchange moved the check box into the member";
}

TEST(DialogPellixStandardRun, APropertySheetRunsDirectlyAndAnswersItsButton) {
  struct Case {
    // Each sheet has its own caption, so the operator of one run cannot pick up the sheet of the
    // other.
    const char16_t* title;
    int button;
    bool applied;
  };
  // OK must reach the page's OnApply, which sets m_bApplied; Cancel must close the sheet without
  // calling it.
  for (const Case& c : {Case{u"Test sheet", IDOK, true}, Case{u"Cancelled sheet", IDCANCEL, false}}) {
    SCOPED_TRACE(c.button);
    const ombrix::test::ResourceModuleScope executable(nullptr);
    CTestPage page;
    CPropertySheetPellix sheet(c.title, nullptr, 0);
    sheet.AddPage(&page);
    INT_PTR answer = 0;
    {
      Operator user([&c] {
        HWND shown = WaitForVisibleDialog(c.title);
        ASSERT_NE(shown, nullptr);
        // A sheet hosted inside another dialog would show a second window with this caption.
        EXPECT_TRUE(DialogsTitled(u"Dialog").empty()) << "no host box";
        EXPECT_NE(GetDlgItem(shown, ID_APPLY_NOW), nullptr);
        SendMessageW(GetDlgItem(shown, c.button), BM_CLICK, 0, 0);
      });
      answer = sheet.DoModal();
    }
    EXPECT_EQ(answer, c.button);
    EXPECT_EQ(page.m_bApplied, c.applied);
  }
}
