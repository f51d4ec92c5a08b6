// The product menu's dialogs in a browser of version 8: they run inside their hidden host
// boxes and still hand back what the user chose.
#include <gtest/gtest.h>

#include "addon/res/dialog_ids.h"
#include "addon/settings/browser_version.h"
#include "addon/settings/customize_prop_sheet.h"
#include "addon/settings/dialog_more_tools.h"
#include "addon/settings/options_page_dlg.h"
#include "tests/addon/settings/pellix_operator.h"
#include "tests/addon/settings/update_fixture.h"
#include "tests/support/dialog_operator.h"

namespace {

using namespace ombrix::test;
namespace automation = ombrix::automation;

TEST(ProductDialogsInAHostBox, MoreToolsHandsBackTheMakersSite) {
  IsolatedMachine machine;
  // Set before the dialog is created; the same address must come back in m_strUrlToOpen after the
  // click on the picture.
  SetEndpoint(u"MakerSiteUrl", "http://maker.test/");
  LoadedAddonModule module;
  ASSERT_TRUE(IsBrowserVersion8OrLater());
  CDialogMoreTools dialog(nullptr);
  // Starts as true, so the later check passes only if a second window was found and was hidden.
  // Likewise, -1 cannot be mistaken for the expected result of 0.
  bool hostVisible = true;
  INT_PTR result = -1;
  {
    // The operator has its own block and is gone before the values it wrote are checked. It must
    // exist before DoModal, which blocks this thread until the click on the picture ends the
    // dialog.
    Operator user([&] {
      HWND shown = WaitForVisibleDialog(u"More Web Development tools...");
      ASSERT_NE(shown, nullptr);
      const auto sightings = DialogsTitled(u"More Web Development tools...");
      EXPECT_EQ(sightings.size(), 2u) << "the dialog and its host box";
      for (const auto& sighting : sightings)
        if (sighting.window != shown) hostVisible = sighting.visible;
      automation::Click(GetDlgItem(shown, IDC_MORE_TOOLS_PICTURE));
    });
    result = dialog.DoModal();
  }
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(hostVisible);
  EXPECT_EQ(dialog.m_strUrlToOpen, u"http://maker.test/");
}

TEST(ProductDialogsInAHostBox, TheOptionsSheetShowsOKAlone) {
  IsolatedMachine machine;
  LoadedAddonModule module;
  COptionsPageDlg page;
  CCustomizePropSheet sheet(kOptionsSheetCaption, nullptr, 0);
  sheet.AddPage(&page);
  INT_PTR result = -1;
  {
    Operator user([&] {
      HWND shown = WaitForVisibleDialog(kOptionsSheetCaption);
      ASSERT_NE(shown, nullptr);
      EXPECT_FALSE(DialogsTitled(u"Dialog").empty()) << "the hidden host box of template 1007";
      // IsWindowVisible also depends on the parents, but the sheet itself is visible here, so a
      // false answer comes from the button and not from a hidden sheet.
      for (int hidden : {IDCANCEL, ID_APPLY_NOW}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(shown, hidden))) << hidden;
      automation::Click(GetDlgItem(shown, IDOK));
    });
    // The sheet runs inside the hidden host box, so IDOK here shows that the button pressed in the
    // sheet is passed back through the host.
    result = sheet.DoModal();
  }
  EXPECT_EQ(result, IDOK);
}

}  // namespace
