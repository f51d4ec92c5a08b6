/*
 * Checks which browser events a navigation fires and in what order, first as a recorder writes
 * them down and then as the add-on's event manager condenses them. A test opens a recorded window,
 * loads a page, usually clears the log, acts, and compares the whole log once the window has
 * settled, so an extra event fails it as much as a missing one. The second fixture passes the
 * recorder's events on to the manager, whose listener keeps a log of its own. The browser object
 * is reached through window->Run.
 */
#include <string>
#include <vector>

#include "addon/browser/pellix_event_manager.h"
#include "host/browser/event_arguments.h"
#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;
using Events = std::vector<std::string>;

// DownloadComplete comes before DocumentComplete, which closes the load. The attribute is read as
// well because the events alone do not show that the document can be used.
TEST_F(BrowserTest, SimplePageFiresTheDocumentedOrder) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  EXPECT_EQ(recorder->events(), (Events{"BeforeNavigate2(top simple.html)", "DownloadBegin",
                                        "NavigateComplete2(top simple.html)", "DownloadComplete",
                                        "DocumentComplete(top simple.html)"}));
  EXPECT_EQ(Evaluate(u"document.getElementById('greeting').getAttribute('data-seen')"), u"yes");
}

// The left frame runs through its whole sequence before the right one begins, and both lie between
// the top page's NavigateComplete2 and its own DownloadComplete. Three DownloadBegin events
// therefore meet three DownloadComplete events, and the last of those belongs to the top page.
TEST_F(BrowserTest, FramesNestInsideThePageInDocumentOrder) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("frames.html"));
  EXPECT_EQ(recorder->events(),
            (Events{"BeforeNavigate2(top frames.html)", "DownloadBegin", "NavigateComplete2(top frames.html)",
                    "BeforeNavigate2(frame frame_left.html)", "DownloadBegin",
                    "NavigateComplete2(frame frame_left.html)", "DownloadComplete",
                    "DocumentComplete(frame frame_left.html)", "BeforeNavigate2(frame frame_right.html)",
                    "DownloadBegin", "NavigateComplete2(frame frame_right.html)", "DownloadComplete",
                    "DocumentComplete(frame frame_right.html)", "DownloadComplete",
                    "DocumentComplete(top frames.html)"}));
}

// Clearing the log removes the first load, so only the refresh is compared. It has neither
// BeforeNavigate2 nor DocumentComplete, which means a sink waiting for those does not notice it.
TEST_F(BrowserTest, RefreshFiresOnlyDownloadEventsAndTheDocumentChange) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  recorder->Clear();
  ASSERT_TRUE(window->Run([&] { window->browser()->Refresh(); }));
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(recorder->events(), (Events{"DownloadBegin", "PropertyChange", "DownloadComplete"}));
  EXPECT_EQ(Evaluate(u"document.title"), u"Simple page");
}

// Three addresses must give exactly three events, one BeforeNavigate2 each. The title shows that
// the javascript: address ran in the page already there and that the two after it did not replace
// that page.
TEST_F(BrowserTest, PseudoAddressesFireBeforeNavigateOnlyAndRunJavaScript) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  recorder->Clear();
  NavigateAndWait(u"javascript:document.title = 'changed'");
  NavigateAndWait(u"vbscript:MsgBox 1");
  NavigateAndWait(u"view-source:" + fixture.FileUrl("simple.html"));
  EXPECT_EQ(recorder->events().size(), 3u);
  for (const std::string& event : recorder->events()) EXPECT_TRUE(event.starts_with("BeforeNavigate2(top")) << event;
  EXPECT_EQ(Evaluate(u"document.title"), u"changed");
}

// A download still pairs DownloadBegin with DownloadComplete, but NavigateComplete2 and
// DocumentComplete are absent because no document takes the page's place.
TEST_F(BrowserTest, FileDownloadKeepsThePage) {
  fixture.server().ServeText("/file.bin", "application/octet-stream", std::string(1000, 'x'));
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  recorder->Clear();
  NavigateAndWait(ombrix::Utf8ToWide(fixture.server().Url("/file.bin")));
  EXPECT_EQ(recorder->events(),
            (Events{"BeforeNavigate2(top file.bin)", "DownloadBegin", "FileDownload", "DownloadComplete"}));
  EXPECT_EQ(Evaluate(u"document.title"), u"Simple page");
}

TEST_F(BrowserTest, ASinkCanCancelANavigation) {
  OpenRecorded();
  // Automation passes arguments in reverse order, so rgvarg[0] is the last parameter of
  // BeforeNavigate2, the Cancel flag, handed over by reference for the sink to set.
  recorder->OnEvent([](DISPID id, DISPPARAMS* params) {
    if (id == DISPID_BEFORENAVIGATE2) *params->rgvarg[0].pboolVal = VARIANT_TRUE;
  });
  NavigateAndWait(fixture.FileUrl("simple.html"));
  EXPECT_EQ(recorder->events(), (Events{"BeforeNavigate2(top simple.html)"}));
  // Starts from a value other than the expected one, so a call that leaves it untouched cannot
  // pass.
  READYSTATE state = READYSTATE_LOADING;
  window->Run([&] { window->browser()->get_ReadyState(&state); });
  EXPECT_EQ(state, READYSTATE_UNINITIALIZED);
}

// The add-on's event manager fed by the host's own events.
class ManagerOnRealPages : public BrowserTest {
 protected:
  // Turns the manager's callbacks into text in the order they come. Of the frame events only the
  // Begin ones carry a path, so that is where a test sees which frame was meant.
  class Listener : public IPellixEvents {
   public:
    Events log;
    void OnPageNavigateBegin(IDispatch*, const std::u16string&) override { log.push_back("PageNavigateBegin"); }
    void OnPageNavigateComplete(IDispatch*, const std::u16string&) override { log.push_back("PageNavigateComplete"); }
    void OnFrameNavigateBegin(IDispatch*, const std::u16string&, const std::u16string& path) override {
      log.push_back("FrameNavigateBegin " + ombrix::WideToUtf8(path));
    }
    void OnFrameNavigateComplete(IDispatch*, const std::u16string&) override { log.push_back("FrameNavigateComplete"); }
    void OnPageRefreshBegin(IDispatch*, const std::u16string&) override { log.push_back("PageRefreshBegin"); }
    void OnPageRefreshComplete() override { log.push_back("PageRefreshComplete"); }
    void OnFrameRefreshBegin(IDispatch*, const std::u16string&, const std::u16string& path) override {
      log.push_back("FrameRefreshBegin " + ombrix::WideToUtf8(path));
    }
    void OnFrameRefreshComplete() override { log.push_back("FrameRefreshComplete"); }
    void OnReserved() override {}
  };
  // The using declarations take over the constructors and make m_spWebBrowser public, so the
  // fixture can hand in the browser directly.
  class Manager : public CPellixEventManager {
   public:
    using CPellixEventManager::CPellixEventManager;
    using CPellixEventManager::m_spWebBrowser;
  };

  // Call this before the first navigation, or the manager misses its events. OpenRecorded comes
  // first because the window and the recorder are needed here. The manager gets the same
  // DISPPARAMS the recorder's sink received.
  void Attach() {
    OpenRecorded();
    window->Run([this] {
      manager.m_spWebBrowser = ombrix::com::ComPtr<IWebBrowser2>(window->browser());
      recorder->OnEvent([this](DISPID id, DISPPARAMS* params) {
        manager.OnBrowserEvent(id, IID_NULL, 0, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
      });
    });
  }
  // The manager is a member of the fixture and outlives TearDown, so its reference to the browser
  // is released here, in the window and before the base class tears down. The check on window
  // covers a test that ended before opening one.
  void TearDown() override {
    if (window) window->Run([this] { manager.m_spWebBrowser.Reset(); });
    BrowserTest::TearDown();
  }

  // Declared before the manager, which is given its address: members are built in this order and
  // destroyed in reverse, so the listener is there for the manager's whole life.
  Listener listener;
  Manager manager{&listener};
};

// The frames' own navigations during the load are folded into the page's single pair.
TEST_F(ManagerOnRealPages, PageWithFramesIsOneNavigation) {
  Attach();
  NavigateAndWait(fixture.HttpUrl("nested_frames.html"));
  EXPECT_EQ(listener.log, (Events{"PageNavigateBegin", "PageNavigateComplete"}));
}

// The frames are counted from zero in frames() but from one in the path, so frames()[1] is
// reported as 1.2. with no page event beside it.
TEST_F(ManagerOnRealPages, LinkInTheSecondFrameIsAFrameNavigation) {
  Attach();
  NavigateAndWait(fixture.HttpUrl("frames.html"));
  listener.log.clear();
  ASSERT_TRUE(window->Run([&] {
    auto* top = ombrix::host::WebBrowserObject::From(window->browser());
    ASSERT_EQ(top->frames().size(), 2u);
    Navigate(top->frames()[1].Get(), u"frame_next.html");
  }));
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(listener.log, (Events{"FrameNavigateBegin 1.2.", "FrameNavigateComplete"}));
}

// Here a script inside the frame starts the navigation, and the log must equal that of a
// navigation through the frame's browser object. The pointer is taken with Get and owns nothing,
// so it relies on the frame staying in the top object's list.
TEST_F(ManagerOnRealPages, ScriptLocationChangeInAFrameIsAFrameNavigation) {
  Attach();
  NavigateAndWait(fixture.HttpUrl("frames.html"));
  listener.log.clear();
  IWebBrowser2* right = nullptr;
  window->Run([&] { right = ombrix::host::WebBrowserObject::From(window->browser())->frames()[1].Get(); });
  Evaluate(u"location.href = 'frame_next.html'", right);
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(listener.log, (Events{"FrameNavigateBegin 1.2.", "FrameNavigateComplete"}));
  EXPECT_EQ(Evaluate(u"frames['1'].document.title"), u"Next");
}

// The page has frames, yet its refresh is reported once, for the page, with no FrameRefresh
// entries.
TEST_F(ManagerOnRealPages, RefreshIsARefreshOfThePage) {
  Attach();
  NavigateAndWait(fixture.FileUrl("frames.html"));
  listener.log.clear();
  ASSERT_TRUE(window->Run([&] { window->browser()->Refresh(); }));
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(listener.log, (Events{"PageRefreshBegin", "PageRefreshComplete"}));
}

// A javascript: address fires BeforeNavigate2, yet the manager must not announce a navigation for
// it, however the scheme is capitalised. For a download it must still report completion, although
// no new document arrives; a listener would otherwise be left with a Begin that has no end.
TEST_F(ManagerOnRealPages, PseudoAddressesAndDownloadsEndCleanly) {
  fixture.server().ServeText("/setup.exe", "application/x-msdownload", "MZ");
  Attach();
  NavigateAndWait(fixture.FileUrl("simple.html"));
  listener.log.clear();
  NavigateAndWait(u"JavaScript:void(0)");
  EXPECT_TRUE(listener.log.empty());
  NavigateAndWait(ombrix::Utf8ToWide(fixture.server().Url("/setup.exe")));
  EXPECT_EQ(listener.log, (Events{"PageNavigateBegin", "PageNavigateComplete"}));
}

}  // namespace
