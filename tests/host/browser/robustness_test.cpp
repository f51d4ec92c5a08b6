/*
 * Puts the browser under strain and checks that it still finishes: broken markup, a server that
 * does not answer, a page of several megabytes, a page that frames itself, and four windows at
 * once. Most tests share one path, which is to open a recorded window, navigate, wait, and then
 * read the page's state or the recorded events. The last test instead builds its windows directly,
 * each with its own start page, and closes them itself. Where the number of steps is not known
 * beforehand, a bound takes its place: a timeout, a frame depth or a deadline.
 */
#include <set>
#include <string>
#include <thread>

#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

TEST_F(BrowserTest, MalformedMarkupLoads) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("malformed.html"));
  EXPECT_EQ(Evaluate(u"parsed"), u"2");
}

TEST_F(BrowserTest, SilentServerIsBoundedByTheTimeout) {
  ombrix::test::SilentServer silent;
  ombrix::host::BrowserOptions options;
  // The limit goes into the options before the window is opened with them. Without a short one,
  // the wait would last as long as the loader's usual timeout.
  options.loader.totalTimeout = std::chrono::milliseconds(300);
  OpenRecorded(options);
  NavigateAndWait(ombrix::Utf8ToWide(silent.Url("/never.html")));
  // The navigation still ends in an ordinary DocumentComplete for the address asked for, although
  // the document now shown is the error page, as its title tells.
  EXPECT_EQ(recorder->events().back(), "DocumentComplete(top never.html)");
  EXPECT_EQ(Evaluate(u"document.title"), u"Cannot display the webpage");
}

TEST_F(BrowserTest, PageOfSeveralMegabytesLoads) {
  std::string page = "<html><body>";
  for (int i = 0; i < 80000; ++i) page += "<div class=row id=r" + std::to_string(i) + ">row " + std::to_string(i) + "</div>";
  page += "<script>var rows = document.getElementsByTagName('div').length;</script></body></html>";
  // Makes sure the page is as large as the test claims. A row takes 30 bytes plus its number
  // twice, so 40 bytes for the 70000 rows with five digits, and about 3.18 million bytes in all.
  ASSERT_GT(page.size(), 3'000'000u);
  fixture.server().ServeText("/big.html", "text/html", page);
  OpenRecorded();
  NavigateAndWait(ombrix::Utf8ToWide(fixture.server().Url("/big.html")), std::chrono::seconds(120));
  EXPECT_EQ(Evaluate(u"rows"), u"80000");
}

TEST_F(BrowserTest, PageThatFramesItselfStopsAtTheBound) {
  OpenRecorded();
  NavigateAndWait(fixture.HttpUrl("frames_itself.html"));
  int depth = 0;
  window->Run([&] {
    auto* browser = ombrix::host::WebBrowserObject::From(window->browser());
    // Follows the first frame of each page downwards until one has no frames. The top page is not
    // counted, so depth is the number of frames nested below it.
    while (!browser->frames().empty()) {
      browser = ombrix::host::WebBrowserObject::From(browser->frames()[0].Get());
      ++depth;
    }
  });
  EXPECT_EQ(depth, ombrix::host::kMaxFrameDepth);
  const auto events = recorder->events();
  EXPECT_EQ(events.back(), "DocumentComplete(top frames_itself.html)");
}

TEST_F(BrowserTest, FourWindowsOnFourThreadsLoadPagesAndRunTimers) {
  std::vector<std::unique_ptr<ombrix::host::BrowserWindow>> windows;
  // Odd windows load the page over HTTP and even ones from a file, so both kinds of load run side
  // by side.
  for (int i = 0; i < 4; ++i) windows.push_back(std::make_unique<ombrix::host::BrowserWindow>(
                                  i % 2 ? fixture.HttpUrl("timers.html") : fixture.FileUrl("timers.html")));
  std::set<DWORD> threads;
  for (auto& browserWindow : windows) {
    ASSERT_TRUE(browserWindow->WaitUntilSettled(std::chrono::seconds(20)));
    // A set drops duplicates, so four entries mean that no two windows share a thread.
    threads.insert(browserWindow->threadId());
  }
  EXPECT_EQ(threads.size(), 4u);
  for (auto& browserWindow : windows) {
    std::u16string state;
    // Generous: a sanitizer build on a loaded machine runs the page's timers late.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Asks again every 10 ms until the timers have done their work or the deadline passes. Each
    // window has its own deadline, and the check after the loop reports the last state seen if
    // time ran out.
    while (state != u"3 true" && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      browserWindow->Run([&] {
        IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(browserWindow->browser())->pageWindow();
        BSTR code = SysAllocString(u"ticks + ' ' + timeoutFired");
        VARIANT result;
        VariantInit(&result);
        // The expression joins its parts into a string, so a result of another type is no answer.
        // In that case, or when there is no page window or the script fails, state keeps its old
        // value and the loop tries again.
        if (page && SUCCEEDED(page->execScript(code, nullptr, &result)) && result.vt == VT_BSTR) {
          state.assign(result.bstrVal, SysStringLen(result.bstrVal));
        }
        VariantClear(&result);
        SysFreeString(code);
      });
    }
    EXPECT_EQ(state, u"3 true");
  }
  for (auto& browserWindow : windows) browserWindow->Close();
}

}  // namespace
