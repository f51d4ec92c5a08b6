// The objects of a window that a page opened, and of its opener, though each runs on a thread
// of its own: its document and globals are used as a frame's are, within one origin; across
// origins they are a permission error. Each case is evaluated in the opener after the ones
// before it.
#include <string>

#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"
#include "tests/support/condition_wait.h"

namespace {

using ombrix::Utf8ToWide;
using ombrix::WideToUtf8;
using ombrix::test::BrowserTest;
using ombrix::test::WaitForCondition;

// Opens a second browser window by script and checks what the opener's scripts can do with its
// objects. The fixture serves both pages from one local server, starts a recorded browser and
// leaves its window on the opener. A test then evaluates an open call that keeps the new window in
// the global w, waits with OpenedShows for a title that the new page sets or starts with, and
// passes expressions on w to Try. Since w and the changes made through it last for the whole test,
// later expressions build on earlier ones.
class OtherWindowObjects : public BrowserTest {
 protected:
  void SetUp() override {
    fixture.server().ServeText("/opener.html", "text/html", "<html><head><title>opener</title></head><body>"
                                                            "<p id=out>none</p></body></html>");
    // The script changes its title last, so a title of ready means that its reads and writes on
    // the opener are done. The text it writes there holds the title of that moment, hence "written
    // by opened".
    fixture.server().ServeText("/opened.html", "text/html",
                               "<html><head><title>opened</title></head><body><p id=p>para</p><script>"
                               "var shared = 5, openerTitle = opener.document.title;"
                               "opener.document.getElementById('out').innerHTML = 'written by ' + document.title;"
                               "document.title = 'ready';</script></body></html>");
    ombrix::host::BrowserOptions options;
    options.answerDialogs = true;
    OpenRecorded(std::move(options));
    NavigateAndWait(Utf8ToWide(fixture.server().Url("/opener.html")));
  }
  // A value and an exception both come back as text, so one comparison serves for either. The
  // expression becomes the argument list of String, which uses only its first argument: a comma
  // expression needs parentheses of its own, or the retitling case would give just "retitled".
  std::u16string Try(const std::u16string& expression) {
    return Evaluate(u"(function () { try { return String(" + expression + u"); } catch (e) { return 'refused: ' + e.message; } })()");
  }
  // Polls because the window opens and loads on its own thread. Until it is listed the answer is
  // false and the wait goes on; of several opened windows only the last one counts.
  bool OpenedShows(const std::u16string& title) {
    return WaitForCondition([&] {
      const auto opened = window->OpenedWindows();
      return !opened.empty() && opened.back().title == title;
    }, std::chrono::seconds(30));
  }
};

TEST_F(OtherWindowObjects, WithinOneOriginTheyAreUsedAcrossThreads) {
  // Its script, which uses the opener, has run: the two do not call each other at once.
  Evaluate(u"var w = open('opened.html', 'pop')");
  ASSERT_TRUE(OpenedShows(u"ready"));
  struct Case {
    const char16_t* expression;
    const char16_t* value;
  };
  // The order matters: w.shared is read as 5 before it is set to 6, and the one div counted is the
  // one appended just before. A node made by the window's own document can be appended there,
  // while one made by the opener's document is refused.
  const Case cases[] = {
      {u"document.getElementById('out').innerHTML", u"written by opened"},
      {u"w.openerTitle", u"opener"},
      {u"w.document.title + ' ' + w.shared", u"ready 5"},
      {u"w.document.getElementById('p').textContent", u"para"},
      {u"(w.shared = 6, w.shared)", u"6"},
      {u"w.document.body.appendChild(w.document.createElement('div')).tagName", u"DIV"},
      {u"w.document.getElementsByTagName('div').length", u"1"},
      {u"typeof w.missing", u"undefined"},
      {u"w.document.body.appendChild(document.createElement('p'))", u"refused: the object refused the call (0x80020005)"},
      {u"(w.document.title = 'retitled', w.document.title + ' ' + w.closed)", u"retitled false"},
  };
  for (const Case& test : cases) EXPECT_EQ(Try(test.expression), test.value) << WideToUtf8(test.expression);
}

TEST_F(OtherWindowObjects, TwoWindowsCallingEachOtherAtOnceBothGoOn) {
  // The opened window calls its opener from its timers while the opener calls it.
  fixture.server().ServeText("/caller.html", "text/html",
                             "<html><head><title>calling</title></head><body><script>var shared = 5, rounds = 0, read = '';"
                             "var timer = setInterval(function () {"
                             "  for (var i = 0; i < 20; i++) read = opener.document.title;"
                             "  if (++rounds === 30) { clearInterval(timer); document.title = 'called ' + read; }"
                             "}, 0);</script></body></html>");
  Evaluate(u"var w = open('caller.html', 'caller')");
  // Waits for the title that the page starts with, not the final one, so that the loop below can
  // meet timer rounds still running. Its 300 reads of 5 add up to 1500.
  ASSERT_TRUE(OpenedShows(u"calling"));
  EXPECT_EQ(Try(u"(function () { var sum = 0; for (var i = 0; i < 300; i++) sum += w.shared; return sum; })()"), u"1500");
  // The final title shows that the opened window finished its rounds and last read "opener". On a
  // timeout the message gives the rounds done and the last text read.
  EXPECT_TRUE(WaitForCondition([&] { return Try(u"w.document.title") == u"called opener"; }, std::chrono::seconds(30)))
      << WideToUtf8(Try(u"w.rounds + ' ' + w.read"));
}

TEST_F(OtherWindowObjects, AcrossOriginsTheyAreRefused) {
  // A second server has a port of its own, which makes its pages another origin.
  ombrix::test::LocalHttpServer other;
  other.ServeText("/other.html", "text/html",
                  "<html><head><title>other</title></head><body><script>var shared = 1;"
                  "try { document.title = opener.document.title; } catch (e) { document.title = e.message; }"
                  "</script></body></html>");
  Evaluate(Utf8ToWide("var w = open('" + other.Url("/other.html") + "')"));
  // The opened page puts the error it catches into its title, so this wait also checks the refusal
  // from the opened window towards its opener.
  ASSERT_TRUE(OpenedShows(u"Permission denied"));
  for (const char16_t* refused : {u"w.document", u"w.shared", u"(w.shared = 2)"})
    EXPECT_EQ(Try(refused), u"refused: Permission denied") << WideToUtf8(refused);
  // The closed property stays readable across origins, unlike the document and the globals.
  EXPECT_EQ(Try(u"w.closed"), u"false");
}

}  // namespace
