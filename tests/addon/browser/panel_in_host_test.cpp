// The add-on's own band in the host browser: opened from its registered class into the bar
// along the bottom, resized by its top edge, closed by its close box, and driven with the
// mouse and the keyboard as a user drives it, through the browser's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "addon/browser/atl_quorin_panel_info.h"
#include "addon/module/module_ids.h"
#include "addon/module/private_messages.h"
#include "addon/panel/dialog_panel_info.h"
#include "addon/panel/panel_report.h"
#include "host/browser/explorer_bar.h"
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/user/automation.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/support/addon_browser.h"
#include "tests/support/host_fixture.h"
#include "tests/support/panel_window.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using host::BrowserWindow;
using host::ExplorerBar;

constexpr int kOpenedBandHeight = 240;
// How long a condition is pumped for, and how long a task on the window's thread may take: past
// the pump, so that a task never outlives the caller's variables it uses.
constexpr auto kPumpLimit = 10s;
constexpr auto kTaskLimit = kPumpLimit + 50s;

template <class Result, class Task>
Result On(BrowserWindow& window, Task task) {
  Result result{};
  EXPECT_TRUE(window.Run([&] { result = task(); }, kTaskLimit)) << "the window's thread ran the task";
  return result;
}

RECT ClientRectIn(HWND window, HWND ancestor) {
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT topLeft{rect.left, rect.top};
  ScreenToClient(ancestor, &topLeft);
  return RECT{topLeft.x, topLeft.y, topLeft.x + rect.right - rect.left, topLeft.y + rect.bottom - rect.top};
}

// Keys as the desktop delivers them to its window: the press, untranslated, then its character.
void TypeAsDesktop(HWND root, std::u16string_view text) {
  for (const char16_t unit : text) {
    const WORD key = static_cast<WORD>(unit >= u'a' && unit <= u'z' ? unit - u'a' + 'A' : unit);
    user::InjectDesktopKey(root, user::DesktopKey{key, true, false, true});
    user::InjectKey(root, VK_PACKET, true, unit);
    user::InjectKey(root, VK_PACKET, false, unit);
    user::InjectDesktopKey(root, user::DesktopKey{key, false, false, true});
  }
}

void ClickAsDesktop(HWND target, POINT point) {
  user::InjectDesktopMouse(target, WM_LBUTTONDOWN, point);
  user::InjectDesktopMouse(target, WM_LBUTTONUP, point);
}

class PanelInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(addon.ok());
    window = OpenWindow(fixture);
  }
  void TearDown() override {
    if (window) window->Close();
  }
  bool Open() { return On<bool>(*window, [&] { return ShowBand(*window, true); }); }
  // The band's panel, or null while it is closed.
  CDialogPanelInfo* Panel() {
    return On<CDialogPanelInfo*>(*window, [&]() -> CDialogPanelInfo* {
      const auto band = OpenBandOf(*window);
      const auto input = band ? band.As<IATLQuorinPanelInfo>() : nullptr;
      return input ? static_cast<CATLQuorinPanelInfo*>(input.Get())->Panel() : nullptr;
    });
  }
  int BarHeight() {
    RECT bar{};
    GetWindowRect(window->barWindow(), &bar);
    return bar.bottom - bar.top;
  }
  // Runs the window's loop until the condition holds.
  bool Until(const std::function<bool()>& done) {
    return On<bool>(*window, [&] { return window->PumpUntil(done, kPumpLimit); });
  }
  void Click(HWND target, POINT point) {
    user::InjectMouse(target, WM_LBUTTONDOWN, point);
    user::InjectMouse(target, WM_LBUTTONUP, point);
  }

  HostFixture fixture;
  AddonRegistration addon{Band::None, Debugger::Off};
  std::unique_ptr<BrowserWindow> window;
};

TEST_F(PanelInHost, TheBandOpensAlongTheBottomWithThePanelFillingTheBar) {
  ASSERT_TRUE(Open());
  CDialogPanelInfo* panel = Panel();
  ASSERT_NE(panel, nullptr);
  RECT frame{};
  GetClientRect(window->frameWindow(), &frame);
  const RECT bar = ClientRectIn(window->barWindow(), window->frameWindow());
  EXPECT_EQ(bar.bottom, frame.bottom);
  EXPECT_EQ(bar.right - bar.left, frame.right);
  EXPECT_EQ(bar.bottom - bar.top, kOpenedBandHeight + ExplorerBar::kFrame);
  EXPECT_EQ(ClientRectIn(window->documentView(), window->frameWindow()).bottom, bar.top) << "the page ends above it";
  HWND client = GetParent(panel->m_hWnd);
  EXPECT_EQ(GetParent(client), window->barWindow());
  RECT panelRect{};
  GetClientRect(panel->m_hWnd, &panelRect);
  EXPECT_EQ(panelRect.right, frame.right);
  EXPECT_EQ(panelRect.bottom, kOpenedBandHeight);
  EXPECT_TRUE(IsWindowVisible(panel->m_hWnd));
  EXPECT_EQ(panel->Browser(), On<IWebBrowser2*>(*window, [&] { return window->browser(); }));
}

TEST_F(PanelInHost, OnlyAClassOfTheHorizontalBarCategoryIsOpened) {
  const bool opened = On<bool>(*window, [&] {
    VARIANT classId;
    VariantInit(&classId);
    classId.vt = VT_BSTR;
    classId.bstrVal = SysAllocString(com::GuidToString(CLSID_ScriptLogger).c_str());
    VARIANT show;
    VariantInit(&show);
    show.vt = VT_BOOL;
    show.boolVal = VARIANT_TRUE;
    const HRESULT hr = window->browser()->ShowBrowserBar(&classId, &show, nullptr);
    VariantClear(&classId);
    return SUCCEEDED(hr);
  });
  EXPECT_FALSE(opened);
  EXPECT_EQ(BarHeight(), 0);
}

TEST_F(PanelInHost, DraggingTheTopEdgeResizesTheBarWithinItsBounds) {
  ASSERT_TRUE(Open());
  RECT frame{};
  GetClientRect(window->frameWindow(), &frame);
  struct Drag {
    int dy;
    int height;
  };
  const int opened = kOpenedBandHeight + ExplorerBar::kFrame;
  const Drag drags[] = {
      {-50, opened + 50},
      {30, opened + 20},
      {5000, 40 + ExplorerBar::kFrame},               // the band's minimum height
      {-5000, static_cast<int>(frame.bottom) - 60},  // what the page keeps
  };
  for (const Drag& drag : drags) {
    HWND bar = window->barWindow();
    const POINT start{200, 2};
    user::InjectMouse(bar, WM_LBUTTONDOWN, start);
    user::InjectMouse(bar, WM_MOUSEMOVE, POINT{200, 2 + drag.dy});
    user::InjectMouse(bar, WM_LBUTTONUP, POINT{200, 2 + drag.dy});
    EXPECT_TRUE(Until([&] { return GetCapture() == nullptr && BarHeight() == drag.height; })) << drag.dy;
    EXPECT_EQ(BarHeight(), drag.height) << drag.dy;
  }
}

TEST_F(PanelInHost, TheCloseBoxClosesTheBand) {
  ASSERT_TRUE(Open());
  HWND panel = Panel()->m_hWnd;
  const RECT box = On<RECT>(*window, [&] {
    RECT rect{};
    GetClientRect(window->barWindow(), &rect);
    return rect;
  });
  // The close box sits at the right of the caption strip.
  Click(window->barWindow(), POINT{box.right - 10, ExplorerBar::kEdge + ExplorerBar::kCaption / 2});
  EXPECT_TRUE(Until([&] { return OpenBandOf(*window) == nullptr; }));
  EXPECT_FALSE(IsWindow(panel));
  EXPECT_EQ(BarHeight(), 0);
}

TEST_F(PanelInHost, AnExpressionTypedIntoTheInputLineGoesThroughTheBand) {
  ASSERT_TRUE(Open());
  CDialogPanelInfo* panel = Panel();
  window->Run([&] { panel->ShowConsoleMode(); });
  HWND line = panel->InputLine().m_hWnd;
  Click(line, POINT{30, 5});
  ASSERT_TRUE(Until([&] { return GetFocus() == line; }));
  user::InjectText(line, u"6*7");
  user::InjectKey(line, VK_RETURN, true);
  user::InjectKey(line, VK_RETURN, false);
  // With the debugger off the notice comes back at once, as a pair.
  ASSERT_TRUE(Until([&] { return VisibleText(panel->ConsoleView()).find(u"Out[1]=") != std::u16string::npos; }));
  EXPECT_NE(VisibleText(panel->ConsoleView()).find(u"In [1]=\n    6*7\n"), std::u16string::npos);
  EXPECT_EQ(On<std::size_t>(*window, [&] { return panel->History().size(); }), 1u);
  EXPECT_EQ(automation::ReadText(line), u"");
}

TEST_F(PanelInHost, TabMovesTheFocusBetweenThePageAndTheBand) {
  ASSERT_TRUE(Open());
  CDialogPanelInfo* panel = Panel();
  HWND page = window->documentView();
  window->Run([&] { SetFocus(page); });
  EXPECT_FALSE(On<bool>(*window, [&] { return window->barHasFocus(); }));
  user::InjectKey(page, VK_TAB, true);
  ASSERT_TRUE(Until([&] { return GetFocus() == panel->SourceView().m_hWnd; })) << "into the band, Source mode";
  EXPECT_TRUE(On<bool>(*window, [&] { return window->barHasFocus(); })) << "the band said so";
  user::InjectKey(page, VK_TAB, true);
  EXPECT_TRUE(Until([&] { return GetFocus() == page; })) << "Source mode passes Tab on: back to the page";
  EXPECT_FALSE(On<bool>(*window, [&] { return window->barHasFocus(); }));
}

TEST_F(PanelInHost, TheBandsWordAboutItsFocusLastsUntilAClickElsewhere) {
  ASSERT_TRUE(Open());
  CDialogPanelInfo* panel = Panel();
  // Any button's press counts, the second of a double click too.
  for (const UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK,
                           WM_MBUTTONDBLCLK}) {
    // The panel reports the focus when it is activated, whatever has the focus afterwards.
    window->Run([&] {
      panel->UIActivate(TRUE, nullptr);
      SetFocus(window->frameWindow());
    });
    EXPECT_TRUE(On<bool>(*window, [&] { return window->barHasFocus(); })) << press;
    user::InjectMouse(window->documentView(), press, POINT{20, 20});
    EXPECT_TRUE(Until([&] { return !window->barHasFocus(); })) << press;
  }
}

TEST_F(PanelInHost, AfterThePanelTheAddressBarTakesTheKeysOnceClicked) {
  window->Close();
  host::BrowserOptions options;
  options.chrome = true;
  window = fixture.Open(u"", std::move(options));
  // Before the panel opens, the chrome's is the frame's only edit box.
  HWND address = automation::FindWindowMatching(automation::WindowQuery::OfClass(u"Edit"), window->frameWindow());
  ASSERT_NE(address, nullptr);
  window->Run([&] { SendMessageW(NotifierOf(*window), WM_LINK_CLICKED, 0, 0); });
  CDialogPanelInfo* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // Either view of the panel had the keys before the click into the address bar.
  for (const bool console : {false, true}) {
    HWND view = On<HWND>(*window, [&] {
      console ? panel->ShowConsoleMode() : panel->ShowSourceMode();
      return console ? panel->InputLine().m_hWnd : panel->SourceView().m_hWnd;
    });
    ClickAsDesktop(view, POINT{30, 5});
    ASSERT_TRUE(Until([&] { return GetFocus() == view && window->barHasFocus(); })) << console;
    window->Run([&] { SetWindowTextW(address, u""); });
    ClickAsDesktop(address, POINT{10, 5});
    ASSERT_TRUE(Until([&] { return GetFocus() == address; })) << console;
    TypeAsDesktop(window->frameWindow(), u"abc");
    EXPECT_TRUE(Until([&] { return automation::ReadText(address) == u"abc"; }))
        << console;
    EXPECT_FALSE(On<bool>(*window, [&] { return window->barHasFocus(); })) << console;
  }
}

TEST_F(PanelInHost, TheNotifiersLinkOpensThePanel) {
  window->Run([&] { SendMessageW(NotifierOf(*window), WM_LINK_CLICKED, 0, 0); });
  EXPECT_NE(Panel(), nullptr);
  EXPECT_GT(BarHeight(), 0);
}

}  // namespace
}  // namespace ombrix::test
