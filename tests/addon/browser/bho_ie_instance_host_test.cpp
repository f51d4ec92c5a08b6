// The helper object in the host browser: real windows and pages with the add-on registered
// in a private machine, and a stand-in band under the add-on's band class id.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>

#include "addon/console/js_error_info.h"
#include "addon/debugger/quoringer.h"
#include "addon/debugger/quoringer_thread.h"
#include "host/browser/web_browser_object.h"
#include "addon/module/private_messages.h"
#include "addon/module/thread_tables.h"
#include "addon/panel/dialog_panel_notifier.h"
#include "platform/base/text_conversion.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "tests/modules/test_band_interfaces.h"
#include "tests/support/addon_browser.h"
#include "tests/support/host_fixture.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;
using host::BrowserWindow;

// Moves of the notifier bar seen through a subclass of its window.
std::atomic<int> g_barMoves{0};
// The bar's own procedure, kept while CountingProcedure stands in front of it and put back
// afterwards.
WNDPROC g_barProcedure = nullptr;

// Counts finished position changes and passes every message on, so the bar behaves as it would
// without the subclass.
LRESULT CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGED) ++g_barMoves;
  return CallWindowProcW(g_barProcedure, window, message, wParam, lParam);
}

// Checks the condition before the deadline, so one that already holds returns without sleeping. It
// then polls every 10 ms and gives up after the limit, using a clock that is not affected by
// changes to the system time.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Opens real browser windows that run on their own threads. The static helpers carry each question
// over to the window's thread through On and bring back a plain value, so a test can compare
// results on its own thread.
class HelperObjectInHost : public ::testing::Test {
 protected:
  void SetUp() override { Register(Band::StandIn, Debugger::Off); }
  // The host frees an open bar's id while it closes the window and still reads it; the bands
  // are closed first.
  void TearDown() override {
    for (const auto& window : windows) {
      window->Run([&] { ShowBand(*window, false); });
      window->Close();
    }
  }
  // The vector stores pointers, so the returned reference stays valid when later windows make it
  // grow.
  BrowserWindow& Open() { return *windows.emplace_back(OpenWindow(fixture)); }

  // A failed assertion leaves only this function. When it happens in SetUp, the test framework
  // then skips the test body.
  void Register(Band band, Debugger debugger) {
    addon.reset();
    addon.emplace(band, debugger);
    ASSERT_TRUE(addon->ok());
  }
  // Writes the page into the private machine's root and answers its file URL. The temporary stream
  // is closed at the end of its statement, so the content is written before the URL is used.
  std::u16string Page(const std::string& name, const std::string& html) {
    const auto path = fixture.machine().root() / name;
    std::ofstream(path) << html;
    return Utf8ToWide("file://" + path.string());
  }
  // Runs what on the window's thread and answers its result.
  template <class What>
  static auto On(BrowserWindow& window, What what) {
    // If the call never ran, the optional stays empty and a default value is answered, such as
    // false, 0 or null.
    std::optional<decltype(what())> result;
    window.Run([&] { result = what(); }, 20s);
    return result.value_or(decltype(what()){});
  }
  static bool BandOpen(BrowserWindow& window) {
    return On(window, [&] { return OpenBandOf(window) != nullptr; });
  }
  static int BandUpdates(BrowserWindow& window) {
    return On(window, [&] {
      const auto band = OpenBandOf(window);
      const auto probe = band ? band.As<ITestBand>() : nullptr;
      return probe ? probe->UpdateCount() : -1;
    });
  }
  static PageCounts Counts(BrowserWindow& window) {
    return On(window, [&] { return CountsOfPage(window); });
  }
  static bool BarVisible(BrowserWindow& window) {
    return On(window, [&] { return IsWindowVisible(NotifierOf(window)) != FALSE; });
  }
  // The bar's place in its parent's client area.
  static POINT BarPlace(BrowserWindow& window) {
    return On(window, [&] {
      HWND bar = NotifierOf(window);
      RECT rect{};
      GetWindowRect(bar, &rect);
      POINT place{rect.left, rect.top};
      // The window rectangle is in screen coordinates. With the parent's client area starting at
      // 100,200, a bar at 103,203 becomes 3,3.
      ScreenToClient(GetAncestor(bar, GA_PARENT), &place);
      return place;
    });
  }
  static std::u16string BarText(BrowserWindow& window) {
    return On(window, [&] {
      WCHAR text[512] = {};
      // The buffer size includes the terminator, so at most 511 characters of the line are read.
      GetWindowTextW(GetDlgItem(NotifierOf(window), kNotifierStatusLine), text, 512);
      return std::u16string(text);
    });
  }
  // Moves of the bar while what runs on the test's thread.
  template <class What>
  static int BarMovesDuring(BrowserWindow& window, What what) {
    // The subclass is installed on the window's own thread, where the bar's messages are handled.
    // No message can therefore reach CountingProcedure between the swap and the storing of the old
    // procedure.
    window.Run([&] {
      g_barMoves = 0;
      g_barProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
          NotifierOf(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProcedure)));
    });
    what();
    window.Run([&] {
      // The original procedure goes back before the count is read. Counter and saved procedure are
      // globals, so two of these measurements must not overlap.
      SetWindowLongPtrW(NotifierOf(window), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_barProcedure));
    });
    return g_barMoves.load();
  }

  HostFixture fixture;
  std::optional<AddonRegistration> addon;
  std::vector<std::unique_ptr<BrowserWindow>> windows;
};

TEST_F(HelperObjectInHost, OnlyTheFirstNavigationOfEachWindowClosesAnOpenBand) {
  const auto page = Page("plain.html", "<html><body>plain</body></html>");
  // The second window shows that the first navigation is tracked per window and not once for the
  // whole process.
  for (int windowNumber = 0; windowNumber < 2; ++windowNumber) {
    BrowserWindow& window = Open();
    for (int navigation = 0; navigation < 3; ++navigation) {
      ASSERT_TRUE(On(window, [&] { return ShowBand(window, true); }));
      ASSERT_TRUE(BandOpen(window));
      ASSERT_TRUE(NavigateAndSettle(window, page));
      // The band is shown again before each navigation: it must be closed after number 0 and still
      // open after 1 and 2.
      EXPECT_EQ(BandOpen(window), navigation > 0) << "window " << windowNumber << ", navigation " << navigation;
    }
  }
}

TEST_F(HelperObjectInHost, WithTheBandClosedTheFirstEntrySlidesTheBarInAndItStays) {
  BrowserWindow& window = Open();
  ASSERT_TRUE(NavigateAndSettle(window, Page("quiet.html", "<html><body>quiet</body></html>")));
  // The bar window already exists before any entry arrives; it is merely hidden.
  ASSERT_NE(On(window, [&] { return NotifierOf(window); }), nullptr);
  EXPECT_FALSE(BarVisible(window)) << "no entry yet";

  // The assertion sits in a lambda, so its failure ends the lambda alone, and the bar's procedure
  // is still restored.
  const int firstMoves = BarMovesDuring(window, [&] { ASSERT_TRUE(RunInPage(window, u"console.log('first');")); });
  EXPECT_TRUE(BarVisible(window));
  EXPECT_GE(firstMoves, 11) << "the bar slides in step by step";
  const POINT place = BarPlace(window);
  EXPECT_EQ(place.x, 3);
  EXPECT_EQ(place.y, 3);

  const int laterMoves =
      BarMovesDuring(window, [&] { ASSERT_TRUE(RunInPage(window, u"console.log('second'); console.warn('third');")); });
  EXPECT_EQ(laterMoves, 0) << "a visible bar stays where it is";
  EXPECT_TRUE(BarVisible(window));
  // Errors come first and logs second. The three entries so far are two logs and one warning, and
  // the warning counts as a log.
  EXPECT_EQ(Counts(window), (PageCounts{0, 3}));
  EXPECT_NE(BarText(window).find(u"No error / 3 logs"), std::u16string::npos) << WideToUtf8(BarText(window));

  // Hidden by its close button, the bar comes back at the next entry.
  window.Run([&] { SendMessageW(NotifierOf(window), WM_COMMAND, kNotifierCloseButton, 0); });
  ASSERT_FALSE(BarVisible(window));
  ASSERT_TRUE(RunInPage(window, u"console.info('fourth');"));
  EXPECT_TRUE(BarVisible(window));
}

TEST_F(HelperObjectInHost, WithTheBandOpenEntriesUpdateTheBandAndTheCountsWithoutSliding) {
  BrowserWindow& window = Open();
  ASSERT_TRUE(NavigateAndSettle(window, Page("quiet.html", "<html><body>quiet</body></html>")));
  ASSERT_TRUE(On(window, [&] { return ShowBand(window, true); }));
  // The count is compared as a difference, because opening the band may already have caused
  // updates.
  const int before = BandUpdates(window);
  ASSERT_GE(before, 0) << "the stand-in band is open";

  ASSERT_TRUE(RunInPage(window, u"console.log('a'); console.error('b');"));
  EXPECT_EQ(BandUpdates(window), before + 2) << "one refresh per entry";
  EXPECT_FALSE(BarVisible(window));
  // Both entries are counted as logs: console.error writes to the console and does not raise a
  // script error.
  EXPECT_NE(BarText(window).find(u"No error / 2 logs"), std::u16string::npos) << WideToUtf8(BarText(window));

  // Once the band is closed, the next entry slides the bar in.
  window.Run([&] { ShowBand(window, false); });
  ASSERT_TRUE(RunInPage(window, u"console.log('c');"));
  EXPECT_TRUE(BarVisible(window));
}

TEST_F(HelperObjectInHost, NavigationStepsRefreshTheOpenBand) {
  BrowserWindow& window = Open();
  const auto page = Page("quiet.html", "<html><body>quiet</body></html>");
  ASSERT_TRUE(NavigateAndSettle(window, page));
  ASSERT_TRUE(On(window, [&] { return ShowBand(window, true); }));
  const int before = BandUpdates(window);
  ASSERT_TRUE(NavigateAndSettle(window, page));
  // A lower bound is used, since a navigation may refresh the band more often than at these two
  // steps.
  EXPECT_GE(BandUpdates(window), before + 2) << "at the begin and at the completion of the navigation";
}

enum class Step { Navigate, Refresh };

// One row of the table below: what is done, to which frame, and the errors and logs that must
// remain.
struct ClearingCase {
  const char* name;
  Step step;
  int frame;  // -1: the top-level page
  PageCounts after;
};

TEST_F(HelperObjectInHost, TopLevelNavigationsClearThePageRecordFrameNavigationsDoNot) {
  // The return value is not needed here, because the top page reaches this file through a relative
  // frame address.
  Page("silent.html", "<html><body>silent</body></html>");
  const auto top = Page("top.html",
                        "<html><body><script>console.log('one'); console.log('two');</script>"
                        "<iframe src='silent.html'></iframe></body></html>");
  const auto elsewhere = Page("elsewhere.html", "<html><body>elsewhere</body></html>");
  const auto silent = Page("silent2.html", "<html><body>also silent</body></html>");
  // The top page logs two entries again when it is reloaded.
  for (const ClearingCase& c : {ClearingCase{"navigate the page", Step::Navigate, -1, {0, 0}},
                                ClearingCase{"refresh the page", Step::Refresh, -1, {0, 2}},
                                ClearingCase{"navigate the frame", Step::Navigate, 0, {1, 2}},
                                ClearingCase{"refresh the frame", Step::Refresh, 0, {1, 2}}}) {
    SCOPED_TRACE(c.name);
    // Each case gets its own window, so counts left by one case cannot reach the next.
    BrowserWindow& window = Open();
    ASSERT_TRUE(NavigateAndSettle(window, top));
    // The fixture runs without the debugger, so the one error has to be made by hand. With the
    // page's two logs it gives the starting count of one error and two logs.
    auto* error = new CJSErrorInfo(CJSErrorInfo::ErrorFrame{KindRuntimeError});
    error->m_strDescription = u"posted as the debugger does";
    ASSERT_TRUE(PostMessageW(On(window, [&] { return NotifierOf(window); }), WM_ADD_ENTRY, 0,
                             reinterpret_cast<LPARAM>(error)));
    // Posting only queues the message, so the count is polled until the bar's thread has handled
    // it.
    ASSERT_TRUE(WaitFor([&] { return Counts(window) == PageCounts{1, 2}; }));
    if (c.step == Step::Navigate) {
      ASSERT_TRUE(NavigateAndSettle(window, c.frame < 0 ? elsewhere : silent, c.frame));
    } else {
      window.Run([&] {
        IWebBrowser2* target = window.browser();
        if (c.frame >= 0) target = host::WebBrowserObject::From(target)->frames()[0].Get();
        target->Refresh();
      });
      ASSERT_TRUE(window.WaitUntilSettled(20s));
    }
    // Navigating the page away leaves nothing. Refreshing it drops the posted error and logs its
    // two lines again, giving 0 and 2. Either action on the frame keeps 1 and 2.
    EXPECT_EQ(Counts(window), c.after);
  }
}

TEST_F(HelperObjectInHost, RepeatedInjectionEventsKeepThePagesConsoleObject) {
  Page("silent.html", "<html><body>silent</body></html>");
  // Each frame's download and navigation events reach the helper object again for the page.
  BrowserWindow& window = Open();
  ASSERT_TRUE(NavigateAndSettle(
      window, Page("counting.html",
                    "<html><body><script>console.count('calls');</script>"
                    "<iframe src='silent.html'></iframe><iframe src='silent.html'></iframe></body></html>")));
  // Refreshing one frame after the page has settled brings a further round of events while the
  // page itself stays loaded.
  window.Run([&] { host::WebBrowserObject::From(window.browser())->frames()[1]->Refresh(); });
  ASSERT_TRUE(window.WaitUntilSettled(20s));
  ASSERT_TRUE(RunInPage(window, u"console.count('calls');"));
  // Two entries, one from the page's script and one from the call above, show that the frames
  // added none.
  ASSERT_EQ(Counts(window).logs, 2u);
  const std::u16string first = On(window, [&] { return LogText(window, 0); });
  const std::u16string second = On(window, [&] { return LogText(window, 1); });
  // The console object counts per title: the same object gives 1 then 2.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), u'1') << WideToUtf8(first);
  // Without the final digit both texts must be equal, which shows that the two counts belong to
  // the same title.
  EXPECT_EQ(second.substr(0, second.size() - 1), first.substr(0, first.size() - 1)) << WideToUtf8(second);
  EXPECT_EQ(second.back(), u'2') << WideToUtf8(second);
}

TEST_F(HelperObjectInHost, ClosingTheLastWindowStopsTheDebuggerAndANewWindowStartsItAgain) {
  // Replaces the fixture's default registration, and must come before the first window is opened.
  Register(Band::None, Debugger::On);
  const auto failing = Page("failing.html", "<html><body><script>throw new Error('after the restart');</script></body></html>");
  BrowserWindow& first = Open();
  // The thread starts on its own time, so its start is polled. Its end is checked directly after
  // the last Close.
  ASSERT_TRUE(WaitFor([] { return g_bDebuggerThreadRunning.load(); }));
  BrowserWindow& second = Open();
  first.Close();
  EXPECT_TRUE(g_bDebuggerThreadRunning) << "another window is still open";
  // The instance count follows the open windows: 1 after the first close, 0 after the second, and
  // 1 again with the third window.
  EXPECT_EQ(g_nBHOInstances, 1);
  second.Close();
  EXPECT_FALSE(g_bDebuggerThreadRunning) << "the last window waits for the thread's end";
  EXPECT_EQ(g_pDebuggerThread.load(), nullptr);
  EXPECT_EQ(g_nBHOInstances, 0);

  BrowserWindow& third = Open();
  EXPECT_EQ(g_nBHOInstances, 1);
  // A running thread is not enough: the debugger must also be connected before the failing page
  // loads, or the error could be thrown with nobody listening.
  ASSERT_TRUE(WaitFor([] { return g_bDebuggerThreadRunning.load() && g_bDebuggerConnected.load(); }));
  ASSERT_TRUE(NavigateAndSettle(third, failing));
  // The error comes from the debugger's thread and may be recorded after the page has settled, so
  // the count is polled.
  EXPECT_TRUE(WaitFor([&] { return Counts(third).errors == 1; })) << "the new debugger captures errors";
}

}  // namespace
}  // namespace ombrix::test
