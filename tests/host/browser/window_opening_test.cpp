// window.open makes a window of its own (its own thread, page and travel log) that knows its
// opener; the opener sees it as it shows and may lead it elsewhere or close it; a window no
// script opened does not close at its page's word in an unattended run.
#include <string>
#include <vector>

#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"
#include "tests/support/condition_wait.h"

namespace {

using ombrix::Utf8ToWide;
using ombrix::WideToUtf8;
using ombrix::test::BrowserTest;
using ombrix::test::WaitForCondition;

class WindowOpening : public BrowserTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      fixture.server().ServeText(std::string("/") + name + ".html", "text/html",
                                 std::string("<html><head><title>") + name + "</title></head><body><script>"
                                 "if (opener) document.title += ' from ' + opener.location.href.split('/').pop();"
                                 "</script></body></html>");
    }
    ombrix::host::BrowserOptions options;
    options.answerDialogs = true;
    OpenRecorded(std::move(options));
    NavigateAndWait(Utf8ToWide(fixture.server().Url("/a.html")));
  }
  // The windows opened so far, as "title name" ("closed" for one that closed).
  std::string Opened() {
    std::string text;
    for (const auto& opened : window->OpenedWindows())
      text += (text.empty() ? "" : ", ") + (opened.closed ? std::string("closed") : WideToUtf8(opened.title + u" " + opened.name));
    return text;
  }
  bool OpenedBecomes(const std::string& expected) {
    return WaitForCondition([&] { return Opened() == expected; }, std::chrono::seconds(20));
  }
};

TEST_F(WindowOpening, AnOpenedWindowShowsItsPageAndKnowsItsOpener) {
  EXPECT_EQ(Evaluate(u"document.title + ' ' + opener"), u"a null");
  EXPECT_EQ(Evaluate(u"var w = open('b.html', 'pop'); String(w.closed)"), u"false");
  ASSERT_TRUE(OpenedBecomes("b from a.html pop")) << Opened();
  EXPECT_EQ(Evaluate(u"w.location.href.split('/').pop() + ' ' + w.name"), u"b.html pop");
  // The same name leads the same window elsewhere.
  EXPECT_EQ(Evaluate(u"String(open('c.html', 'pop') !== null)"), u"true");
  ASSERT_TRUE(OpenedBecomes("c from a.html pop")) << Opened();
  EXPECT_EQ(Evaluate(u"var v = open('b.html'); 'opened'"), u"opened");
  ASSERT_TRUE(OpenedBecomes("c from a.html pop, b from a.html ")) << Opened();
  Evaluate(u"w.location.href = 'a.html'");
  ASSERT_TRUE(OpenedBecomes("a from a.html pop, b from a.html ")) << Opened();
  Evaluate(u"w.close()");
  ASSERT_TRUE(OpenedBecomes("closed, b from a.html ")) << Opened();
  EXPECT_EQ(Evaluate(u"String(w.closed) + ' ' + String(v.closed)"), u"true false");
}

TEST_F(WindowOpening, AcrossOriginsTheOpenersAddressIsHiddenButItCanBeLedElsewhere) {
  ombrix::test::LocalHttpServer other;
  other.ServeText("/other.html", "text/html",
                  "<html><head><title>other</title></head><body><script>"
                  "try { document.title = 'read ' + opener.location.href; } catch (e) { document.title = 'refused'; }"
                  "opener.location.href = '" + fixture.server().Url("/c.html") + "';</script></body></html>");
  Evaluate(Utf8ToWide("var w = open('" + other.Url("/other.html") + "')"));
  ASSERT_TRUE(OpenedBecomes("refused ")) << Opened();
  ASSERT_TRUE(WaitForCondition([&] { return window->shownTitle() == u"c"; }, std::chrono::seconds(20)))
      << WideToUtf8(window->shownTitle());
  EXPECT_EQ(Evaluate(u"var seen; try { seen = w.location.href; } catch (e) { seen = 'refused'; } seen"), u"refused");
}

TEST_F(WindowOpening, APageFromTheNetworkOpensNoFile) {
  EXPECT_EQ(Evaluate(u"String(open('file:///etc/hostname', 'f').closed)"), u"false");
  EXPECT_TRUE(WaitForCondition([&] {
    const auto opened = window->OpenedWindows();
    return opened.size() == 1 && opened[0].url == u"about:blank";
  }, std::chrono::seconds(20)));
}

TEST_F(WindowOpening, AWindowNoScriptOpenedStaysAndTheQuestionIsListed) {
  Evaluate(u"close()");
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(Evaluate(u"document.title"), u"a");
  const auto dialogs = window->AnsweredDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, ombrix::host::PageDialogKind::Close);
}

TEST_F(WindowOpening, APageOpensABoundedNumberOfWindows) {
  const std::size_t limit = ombrix::host::BrowserWindow::kMaxOpenedWindows;
  EXPECT_EQ(Evaluate(u"var made = 0; for (var i = 0; i < 30; ++i) if (open('about:blank')) ++made; made"),
            Utf8ToWide(std::to_string(limit)));
  EXPECT_EQ(window->OpenedWindows().size(), limit);
}

TEST_F(WindowOpening, AnOpenedPageClosesItself) {
  fixture.server().ServeText("/closing.html", "text/html",
                             "<html><head><title>closing</title></head><body><script>"
                             "setTimeout(function () { if (opener) close(); }, 1);</script></body></html>");
  Evaluate(u"var w = open('closing.html')");
  ASSERT_TRUE(OpenedBecomes("closed")) << Opened();
  EXPECT_EQ(Evaluate(u"String(w.closed)"), u"true");
}

}  // namespace
