// The product menu driven through its real menu window, with keys and clicks, and what each
// of its commands does.
#include "addon/settings/product_menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "addon/res/dialog_ids.h"
#include "addon/settings/customize_prop_sheet.h"
#include "addon/settings/options_page_dlg.h"
#include "addon/settings/update_check.h"
#include "platform/controls/button_control.h"
#include "platform/controls/menu.h"
#include "platform/controls/popup_menu.h"
#include "platform/controls/static_control.h"
#include "platform/controls/system_icons.h"
#include "platform/controls/property_sheet.h"
#include "platform/user/message_box.h"
#include "tests/support/dialog_operator.h"
#include "tests/addon/settings/update_fixture.h"
#include "tests/support/condition_wait.h"

namespace {

using namespace ombrix::test;
namespace automation = ombrix::automation;

constexpr const char16_t* kSuggestPage = u"http://suggest.test/";

class ProductMenu : public ::testing::Test {
 protected:
  // The fixture's members are built before SetUp runs, so this goes to the private registry, where
  // UpdateMachine has already stored the home page.
  void SetUp() override { SetEndpoint(u"SuggestionPageUrl", ombrix::WideToUtf8(kSuggestPage)); }

  // Shows the menu from the owner's toolbar while operate drives it; the address it gives.
  std::u16string Run(const std::function<void(HWND menu)>& operate, BYTE bhoLoaded = TRUE) {
    // ShowProductMenu returns only when the menu and whatever its command opened are finished, so
    // the operator has to be ready beforehand. The callback therefore also drives message boxes
    // and sheets that a command brings up.
    Operator user([&] {
      HWND menu = WaitForMenuWindow();
      ASSERT_NE(menu, nullptr);
      operate(menu);
    });
    // Starts non-empty so that a dismissed menu has to clear the address, not merely leave it
    // alone.
    std::u16string urlToOpen = u"from before";
    ShowProductMenu(m_buttons.toolbar(), m_buttons.owner(), urlToOpen, bhoLoaded);
    return urlToOpen;
  }

  // Declared first, so the private machine is ready before the toolbar's owner is created and
  // outlives it on teardown.
  UpdateMachine m_machine;
  ProductButtonOwner m_buttons;
};

// Middle of the item at a zero-based position, separators included. An item spanning 10 to 110
// across and 20 to 40 down gives (60, 30). If the rectangle cannot be read, the expectation fails
// and the point is (0, 0).
POINT ItemCentre(HWND menu, int position) {
  RECT item{};
  EXPECT_TRUE(ombrix::controls::GetMenuWindowItemRect(menu, position, &item));
  return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}

TEST_F(ProductMenu, OpensBelowTheToolbarWithItsItemsInOrder) {
  RECT anchor{};
  GetWindowRect(m_buttons.toolbar(), &anchor);
  const std::u16string url = Run([&](HWND menu) {
    RECT shown{};
    GetWindowRect(menu, &shown);
    EXPECT_EQ(shown.left, anchor.left) << "left-aligned at the toolbar's left edge";
    EXPECT_EQ(shown.top, anchor.bottom) << "top-aligned at its bottom edge";
    // The window's own menu handle is asked for, so the checks read the menu actually on screen
    // and not a freshly loaded copy.
    const auto popup = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
    // Separators appear as id 0 with empty text and take up positions of their own, which makes
    // Suggest position 3 and Goto HomePage position 4.
    const std::vector<std::pair<UINT, std::u16string>> expected = {
        {ID_MENU_OPTIONS, u"Options"}, {ID_MENU_CHECK_FOR_UPDATE, u"Check for update"}, {0, u""},
        {ID_MENU_SUGGEST, u"Suggest..."}, {ID_MENU_HOMEPAGE, u"Goto HomePage..."}, {0, u""}, {ID_MENU_ABOUT, u"About"}};
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(expected.size()));
    for (std::size_t n = 0; n < expected.size(); ++n) {
      WCHAR text[64] = {};
      GetMenuStringW(popup, static_cast<UINT>(n), text, 64, MF_BYPOSITION);
      EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(n)), expected[n].first) << n;
      EXPECT_EQ(std::u16string(text), expected[n].second) << n;
    }
    EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(menu, ArtifactPath("product_menu.png")));
    // The menu has to be dismissed here, or ShowProductMenu would go on waiting for a choice.
    automation::PressKey(menu, VK_ESCAPE);
  });
  EXPECT_EQ(url, u"") << "dismissed: the address is emptied and nothing is opened";
  EXPECT_EQ(FindWindowW(kPopupMenuClass, nullptr), nullptr) << "the menu window is gone";
}

TEST_F(ProductMenu, KeysAndClicksChooseTheWebPages) {
  const std::u16string home = kTestHomePage;
  const struct {
    const char* name;
    // The arrow keys skip separators. Three Downs go from Options to Check for update and then
    // over position 2 to Suggest; two Ups go from About over position 5 to Goto HomePage.
    std::vector<WORD> keys;  // pressed in turn
    int clicked;             // then the item at this position clicked (-1: none)
    POINT outside;           // or, when clicked is -2, a click at this point
    std::u16string url;
  } cases[] = {
      {"Escape", {VK_ESCAPE}, -1, {}, u""},
      {"down past the separator to Suggest", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, -1, {}, kSuggestPage},
      {"up from the bottom to Goto HomePage", {VK_UP, VK_UP, VK_RETURN}, -1, {}, home},
      {"a click on Goto HomePage", {}, 4, {}, home},
      {"a click on Suggest after moving the keys elsewhere", {VK_DOWN}, 3, {}, kSuggestPage},
      {"a click on a separator does nothing, Escape then", {}, 2, {}, u""},
      {"a click outside the menu", {}, -2, {-30, -30}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string url = Run([&](HWND menu) {
      for (WORD key : c.keys) automation::PressKey(menu, key);
      // Keys come first, so a case can leave the selection on one item and then prove that a click
      // on another wins.
      if (c.clicked >= 0) ClickAt(menu, ItemCentre(menu, c.clicked));
      // Position 2 is a separator: the click above leaves the menu open, so Escape is needed to
      // end the run.
      if (c.clicked == 2) automation::PressKey(menu, VK_ESCAPE);
      if (c.clicked == -2) ClickAt(menu, c.outside);
    });
    EXPECT_EQ(url, c.url);
  }
}

TEST_F(ProductMenu, CheckForUpdateShowsTheApplicationsMessageBoxAndYesOpensTheHomePage) {
  const struct {
    const char* name;
    std::string body;
    int button;
    std::u16string text;
    bool question;
    std::u16string url;
    const char* screenshot;
  } cases[] = {
      {"the same version", VersionFileBody(), IDOK, kUpToDateText, false, u"", "update_latest.png"},
      {"a new version, Yes", "9.9", IDYES, kNewVersionText, true, kTestHomePage, "update_question.png"},
      {"a new version, No", "9.9", IDNO, kNewVersionText, true, u"", "update_question.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a path from its index, /menu0.txt to /menu2.txt, so that no case is answered
    // with the body of an earlier one.
    m_machine.ServeVersionFile(c.body, 200, "/menu" + std::to_string(&c - cases) + ".txt");
    const std::u16string url = Run([&](HWND menu) {
      // The first Down selects Options, the second Check for update.
      automation::PressKey(menu, VK_DOWN);
      automation::PressKey(menu, VK_DOWN);
      automation::PressKey(menu, VK_RETURN);
      // The command runs inside ShowProductMenu, so its box comes up while the operator is still
      // at work, and Run returns only after it is answered.
      HWND box = WaitForDialogTitled(u"Ombrix");
      ASSERT_NE(box, nullptr) << "titled with the application's name";
      EXPECT_EQ(automation::ReadText(GetDlgItem(box, IDC_MESSAGEBOX_TEXT)), c.text);
      // The system's stock icons are shared, so loading the same one again gives the same handle
      // and comparing handles is enough.
      const auto icon = reinterpret_cast<HICON>(SendMessageW(GetDlgItem(box, IDC_MESSAGEBOX_ICON), STM_GETICON, 0, 0));
      EXPECT_EQ(icon, LoadIconW(nullptr, c.question ? IDI_QUESTION : IDI_EXCLAMATION)) << "the framework's default icon";
      EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(box, ArtifactPath(c.screenshot)));
      // A question offers Yes and No without OK, a plain notice OK alone; a button of the wrong
      // set fails the case.
      EXPECT_EQ(GetDlgItem(box, IDYES) != nullptr, c.question);
      EXPECT_EQ(GetDlgItem(box, IDNO) != nullptr, c.question);
      EXPECT_EQ(GetDlgItem(box, IDOK) != nullptr, !c.question);
      automation::Click(GetDlgItem(box, c.button));
    });
    EXPECT_EQ(url, c.url);
  }
}

TEST_F(ProductMenu, OptionsOpensTheSheetWhoseCheckBoxWritesTheSettingAtEveryClick) {
  CRegistrySettings settings(kSettingsBasePath);
  // Fixes the starting point: with nothing stored the reading is -1, so the 1 and 0 seen later can
  // only come from the clicks.
  ASSERT_EQ(settings.ReadInt(kOptionsSection, kDisableDebuggerValue), -1) << "no value stored";
  const std::u16string url = Run([&](HWND menu) {
    ClickAt(menu, ItemCentre(menu, 0));
    HWND sheet = WaitForDialogTitled(kOptionsSheetCaption);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(IsWindowEnabled(m_buttons.owner())) << "modal: the toolbar's top-level window is disabled";
    EXPECT_EQ(GetParent(sheet), m_buttons.owner());
    // A button that was never created is as good as a hidden one, so only those that exist are
    // checked.
    for (int hidden : {IDCANCEL, ID_APPLY_NOW, IDHELP})
      if (HWND button = GetDlgItem(sheet, hidden)) {
        EXPECT_FALSE(IsWindowVisible(button)) << hidden;
      }
    HWND ok = GetDlgItem(sheet, IDOK);
    ASSERT_NE(ok, nullptr);
    RECT okPlace{}, applyPlace{};
    GetWindowRect(ok, &okPlace);
    GetWindowRect(GetDlgItem(sheet, ID_APPLY_NOW), &applyPlace);
    // Apply is hidden but still has its rectangle, which serves as the reference for both the
    // position and the width of OK.
    EXPECT_EQ(std::make_pair(okPlace.left, okPlace.top), std::make_pair(applyPlace.left, applyPlace.top))
        << "OK takes Apply's place";
    EXPECT_EQ(okPlace.right - okPlace.left, applyPlace.right - applyPlace.left);
    // The check box and the notes are children of the page, not of the sheet, so they have to be
    // looked up through the page's window.
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND box = GetDlgItem(page, IDC_DISABLE_DEBUGGER);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(ControlText(GetDlgItem(page, IDC_OPTIONS_NOTES)), kOptionsNotesText);
    RECT sheetArea{}, pageArea{};
    GetClientRect(sheet, &sheetArea);
    GetWindowRect(page, &pageArea);
    EXPECT_GT(sheetArea.right, pageArea.right - pageArea.left) << "the sheet holds its page";
    EXPECT_GT(sheetArea.bottom, pageArea.bottom - pageArea.top);
    EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(sheet, ArtifactPath("options_sheet.png")));
    // The box starts unchecked, so the first click stores 1 and the second 0, both before OK is
    // pressed.
    for (const char16_t* stored : {u"1", u"0"}) {
      automation::Click(box);
      // Polled, because the value may be written a little after the click has been sent. Each poll
      // opens the settings anew and so reads what is stored.
      EXPECT_TRUE(WaitForCondition([&] {
        return CRegistrySettings(kSettingsBasePath).ReadString(kOptionsSection, kDisableDebuggerValue) == stored;
      })) << ombrix::WideToUtf8(stored);
    }
    automation::Click(ok);
  });
  EXPECT_EQ(url, u"");
  EXPECT_TRUE(IsWindowEnabled(m_buttons.owner()));
  EXPECT_EQ(settings.ReadInt(kOptionsSection, kDisableDebuggerValue), 0) << "OK keeps what the last click stored";
}

}  // namespace
