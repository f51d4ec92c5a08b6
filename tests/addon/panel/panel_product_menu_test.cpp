// The panel's product button and "More tools..." button: the menu and the dialog they open,
// and the address they give opened in the panel's browser.
#include <gtest/gtest.h>

#include <vector>

#include "addon/browser/bho_ie_instance.h"
#include "addon/res/dialog_ids.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/registry_settings.h"
#include "platform/base/text_conversion.h"
#include "platform/com/bstr.h"
#include "platform/controls/toolbar.h"
#include "tests/support/dialog_operator.h"
#include "tests/support/panel_window.h"
#include "tests/support/temp_directory.h"
#include "tests/support/web_browser_stub.h"

namespace {

using namespace ombrix::test;
namespace automation = ombrix::automation;

// The two addresses differ so that a test can tell which setting the panel followed.
constexpr const char16_t* kHome = u"http://home.test/";
constexpr const char16_t* kMaker = u"http://maker.test/";

// Records where it is sent, and answers "OMBRIX.BHO" as told.
class RecordingBrowser : public WebBrowserOnStack {
 public:
  HRESULT Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
    navigated.emplace_back(url);
    return S_OK;
  }
  HRESULT GetProperty(BSTR name, VARIANT* value) override {
    // A failure for the helper's name is how the panel learns that the helper object is not
    // loaded. Other property names fail as well, whatever the flag says.
    if (std::u16string(name) != kHelperObjectProperty || !helperObject) return E_FAIL;
    value->vt = VT_BOOL;
    value->boolVal = VARIANT_TRUE;
    return S_OK;
  }
  std::vector<std::u16string> navigated;
  bool helperObject = true;
};

// Runs the panel's toolbar buttons against a browser that records navigations. The isolated
// machine is the first member, so the settings written here stay away from the real ones and are
// there before the module and the window.
class PanelButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok());
    CRegistrySettings settings(kSettingsBasePath);
    settings.WriteString(kHome, kEndpointsSection, u"HomePageUrl");
    settings.WriteString(kMaker, kEndpointsSection, u"MakerSiteUrl");
    m_window.panel().SetBrowser(&m_browser);
  }
  // The browser is the last member and so is destroyed before the window. The panel has to let go
  // of it while it still exists.
  void TearDown() override { m_window.panel().ReleaseBrowser(); }

  // A user's click on a toolbar button, handled on this thread while operate acts.
  void ClickButton(CToolBarCtrl& toolbar, UINT command, const std::function<void()>& operate) {
    RECT place{};
    // TB_GETRECT looks the button up by its command, not by its position, so the test does not
    // depend on the order of the buttons.
    SendMessageW(toolbar.m_hWnd, TB_GETRECT, command, reinterpret_cast<LPARAM>(&place));
    // The menu or dialog holds this thread until it is closed, so the operator has to be ready
    // before the click. An operate function that leaves it open would keep the test from going on.
    Operator user(operate);
    ClickAt(toolbar.m_hWnd, {(place.left + place.right) / 2, (place.top + place.bottom) / 2});
    PanelWindow::Pump();
  }

  IsolatedMachine m_machine;
  LoadedAddonModule m_module;
  PanelWindow m_window;
  RecordingBrowser m_browser;
};

TEST_F(PanelButtons, TheProductMenusHomePageOpensInThePanelsBrowser) {
  ClickButton(m_window.panel().ProductToolbar(), kPanelProductCommand, [] {
    HWND menu = WaitForMenuWindow();
    ASSERT_NE(menu, nullptr);
    // With nothing selected, the first Up lands on the last item and the second on the one above
    // it, the home page. Adding an item at the end of the menu would break this count.
    for (WORD key : {VK_UP, VK_UP, VK_RETURN}) automation::PressKey(menu, key);
  });
  // Comparing the whole list also catches a second navigation.
  EXPECT_EQ(m_browser.navigated, std::vector<std::u16string>{kHome});
}

TEST_F(PanelButtons, DismissingTheMenuOpensNothing) {
  ClickButton(m_window.panel().ProductToolbar(), kPanelProductCommand, [] {
    HWND menu = WaitForMenuWindow();
    ASSERT_NE(menu, nullptr);
    automation::PressKey(menu, VK_ESCAPE);
  });
  EXPECT_TRUE(m_browser.navigated.empty());
}

TEST_F(PanelButtons, TheAboutDialogTellsWhetherTheBrowserHasTheHelperObject) {
  for (const bool helperObject : {true, false}) {
    SCOPED_TRACE(helperObject);
    m_browser.helperObject = helperObject;
    std::u16string diagnostics;
    ClickButton(m_window.panel().ProductToolbar(), kPanelProductCommand, [&] {
      HWND menu = WaitForMenuWindow();
      ASSERT_NE(menu, nullptr);
      // The About item is the last one, so a single Up reaches it.
      for (WORD key : {VK_UP, VK_RETURN}) automation::PressKey(menu, key);
      HWND about = WaitForDialogTitled(u"About Ombrix");
      ASSERT_NE(about, nullptr);
      // The text is copied before OK is clicked, because the control goes away with the dialog.
      diagnostics = ControlText(GetDlgItem(about, IDC_ABOUT_DIAGNOSTICS));
      automation::Click(GetDlgItem(about, IDOK));
    });
    EXPECT_TRUE(diagnostics.starts_with(helperObject ? u"Ombrix BHO loaded : OK" : u"Ombrix BHO not loaded : PROBLEM"))
        << ombrix::WideToUtf8(diagnostics);
    EXPECT_TRUE(m_browser.navigated.empty());
  }
}

TEST_F(PanelButtons, MoreToolsOpensTheMakersSiteOnlyWhenThePictureIsClicked) {
  for (const bool picture : {false, true}) {
    SCOPED_TRACE(picture);
    // The same browser serves both rounds, so an address left from an earlier round must not count
    // for the next.
    m_browser.navigated.clear();
    ClickButton(m_window.panel().MainToolbar(), kPanelMoreToolsCommand, [&] {
      HWND dialog = WaitForDialogTitled(u"More Web Development tools...");
      ASSERT_NE(dialog, nullptr);
      // Either click closes the dialog, but OK must leave the list of navigations empty.
      automation::Click(GetDlgItem(dialog, picture ? IDC_MORE_TOOLS_PICTURE : IDOK));
    });
    EXPECT_EQ(m_browser.navigated, picture ? std::vector<std::u16string>{kMaker} : std::vector<std::u16string>{});
  }
}

}  // namespace
