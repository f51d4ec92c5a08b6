// The pages' history object and the browser object's Back and Forward walk one travel log;
// moving to another fragment of the page keeps the page and tells it with hashchange; a page
// from the network cannot lead its window to a file.
#include <string>
#include <vector>

#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::Utf8ToWide;
using ombrix::test::BrowserTest;

class History : public BrowserTest {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      fixture.server().ServeText(std::string("/") + name + ".html", "text/html",
                                 std::string("<html><head><title>") + name + "</title></head><body>"
                                 "<a id=\"jump\" href=\"#place\">jump</a>"
                                 "<script>var state = 'fresh'; var seen = [];"
                                 "onhashchange = function (e) { seen.push(e.type + ' ' + e.oldURL.split('/').pop() +"
                                 " ' ' + e.newURL.split('/').pop()); };</script></body></html>");
    }
    OpenRecorded();
  }
  std::u16string Page(const char* name) { return Utf8ToWide(fixture.server().Url(std::string("/") + name + ".html")); }
  // Runs a script of the page, then waits until what it asked for has happened.
  void RunInPage(const std::u16string& script) {
    Evaluate(script);
    ASSERT_TRUE(window->WaitUntilSettled());
  }
  std::u16string Shown() { return Evaluate(u"document.title + ' ' + history.length + ' ' + state"); }
};

TEST_F(History, ScriptsAndTheBrowserWalkOneTravelLog) {
  for (const char* name : {"a", "b", "c"}) NavigateAndWait(Page(name));
  EXPECT_EQ(Shown(), u"c 3 fresh");
  struct Step {
    const char16_t* script;  // nullptr: the browser object's GoBack, then GoForward
    const char16_t* shown;
  };
  const Step steps[] = {
      {u"history.back()", u"b 3 fresh"},
      {u"history.go(-1)", u"a 3 fresh"},
      {u"history.back()", u"a 3 fresh"},  // nothing before the first page
      {u"history.go(2)", u"c 3 fresh"},
      {u"history.forward()", u"c 3 fresh"},  // nothing after the last
      {u"state = 'changed'; history.go(0)", u"c 3 fresh"},  // a reload
      {u"history.go(-2); document.title = 'still ' + document.title", u"a 3 fresh"},
  };
  for (const Step& step : steps) {
    RunInPage(step.script);
    EXPECT_EQ(Shown(), step.shown) << ombrix::WideToUtf8(step.script);
  }
  ASSERT_TRUE(window->Run([&] { EXPECT_EQ(window->browser()->GoForward(), S_OK); }));
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(Shown(), u"b 3 fresh");
  ASSERT_TRUE(window->Run([&] { EXPECT_EQ(window->browser()->GoBack(), S_OK); }));
  ASSERT_TRUE(window->WaitUntilSettled());
  ASSERT_TRUE(window->Run([&] { EXPECT_EQ(window->browser()->GoBack(), E_FAIL); }));
  EXPECT_EQ(Shown(), u"a 3 fresh");
  // A new page drops the pages ahead.
  RunInPage(u"location.href = 'c.html'");
  EXPECT_EQ(Shown(), u"c 2 fresh");
  RunInPage(u"location.replace('b.html')");
  EXPECT_EQ(Shown(), u"b 2 fresh");
  RunInPage(u"history.back()");
  EXPECT_EQ(Shown(), u"a 2 fresh");
}

TEST_F(History, AnotherFragmentKeepsThePageAndFiresHashchange) {
  NavigateAndWait(Page("a"));
  RunInPage(u"state = 'kept'");
  recorder->Clear();
  struct Step {
    const char16_t* script;
    const char16_t* address;  // the page's last part afterwards
    const char16_t* seen;
  };
  const Step steps[] = {
      {u"location.hash = 'one'", u"a.html#one", u"hashchange a.html a.html#one"},
      {u"location.hash = '#two'", u"a.html#two", u"hashchange a.html#one a.html#two"},
      {u"document.getElementById('jump').click()", u"a.html#place", u"hashchange a.html#two a.html#place"},
      {u"history.back()", u"a.html#two", u"hashchange a.html#place a.html#two"},
      {u"history.go(-2)", u"a.html", u"hashchange a.html#two a.html"},
      {u"location.href = 'a.html#two'", u"a.html#two", u"hashchange a.html a.html#two"},
      {u"location.href = location.href", u"a.html#two", nullptr},  // the same address: no change
  };
  for (const Step& step : steps) {
    RunInPage(u"seen = []; " + std::u16string(step.script));
    const std::string name = ombrix::WideToUtf8(step.script);
    EXPECT_EQ(Evaluate(u"location.href.split('/').pop()"), step.address) << name;
    EXPECT_EQ(Evaluate(u"document.URL.split('/').pop()"), step.address) << name;
    EXPECT_EQ(Evaluate(u"seen.join('; ')"), step.seen ? step.seen : u"") << name;
    EXPECT_EQ(Evaluate(u"state"), u"kept") << name;
  }
  EXPECT_EQ(Evaluate(u"history.length"), u"2");  // the last step dropped the two ahead
  EXPECT_TRUE(recorder->events().empty()) << "no navigation events: " << recorder->events().front();
  // The same address without a fragment loads the page anew.
  RunInPage(u"location.href = 'a.html'");
  EXPECT_EQ(Evaluate(u"state"), u"fresh");
}

TEST_F(History, APageFromTheNetworkCannotLeadToAFile) {
  NavigateAndWait(Page("a"));
  for (const char16_t* script : {u"location.href = 'file:///etc/hostname'", u"location.assign('file:///etc/hostname')",
                                 u"location.replace('FILE:///etc/hostname')", u"location = 'file:///etc/hostname'"}) {
    recorder->Clear();
    RunInPage(script);
    EXPECT_EQ(Evaluate(u"document.title + ' ' + location.protocol"), u"a http:") << ombrix::WideToUtf8(script);
    EXPECT_TRUE(recorder->events().empty()) << ombrix::WideToUtf8(script);
  }
}

}  // namespace
