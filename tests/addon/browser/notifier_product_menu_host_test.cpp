// The notifier's product menu in the host browser: the page it gives is opened in the
// window's own browser.
#include <gtest/gtest.h>

#include <optional>

#include "addon/panel/dialog_panel_notifier.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/registry_settings.h"
#include "platform/base/text_conversion.h"
#include "platform/com/bstr.h"
#include "platform/controls/toolbar.h"
#include "tests/support/addon_browser.h"
#include "tests/support/condition_wait.h"
#include "tests/support/dialog_operator.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

// The address is read inside Run and copied into a string that outlives the BSTR. A failing call
// or a null address gives an empty string, and SysFreeString accepts null.
std::u16string LocationOf(host::BrowserWindow& window) {
  std::u16string location;
  window.Run([&] {
    BSTR url = nullptr;
    if (SUCCEEDED(window.browser()->get_LocationURL(&url)) && url) location = url;
    SysFreeString(url);
  });
  return location;
}

TEST(NotifierProductMenuInHost, TheHomePageOpensInTheWindowsBrowser) {
  HostFixture fixture;
  AddonRegistration addon;
  ASSERT_TRUE(addon.ok());
  const std::u16string home = fixture.HttpUrl("simple.html");
  // Written before the window is opened, so the add-on finds the fixture's page as its home page.
  CRegistrySettings(kSettingsBasePath).WriteString(home, kEndpointsSection, u"HomePageUrl");
  auto window = OpenWindow(fixture);
  HWND toolbar = nullptr;
  RECT button{};
  window->Run([&] {
    toolbar = GetDlgItem(NotifierOf(*window), kNotifierProductToolbar);
    SendMessageW(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
  });
  ASSERT_NE(toolbar, nullptr);
  {
    // The operator is set up before the click, because an open menu runs its own loop and needs
    // its keys from elsewhere. With nothing selected, the first Up goes to the last item and the
    // second to the one above it, which Return then chooses.
    Operator user([] {
      HWND menu = WaitForMenuWindow();
      ASSERT_NE(menu, nullptr);
      for (WORD key : {VK_UP, VK_UP, VK_RETURN}) automation::PressKey(menu, key);
    });
    ClickAt(toolbar, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  }
  // Navigation finishes some time after the menu closes, so the address is polled.
  EXPECT_TRUE(WaitForCondition([&] { return LocationOf(*window) == home; })) << WideToUtf8(LocationOf(*window));
  window->Close();
}

}  // namespace
}  // namespace ombrix::test
