// document.write and writeln: while the page loads, what a script writes is placed after it
// and the scripts in it run next; once the page has loaded, writing is refused.
#include <string>
#include <thread>

#include "host/net/resource_loader.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

class DocumentWrite : public BrowserTest {
 protected:
  // The markup is registered before the window navigates, since the memory: address has no other
  // source. On return the page has settled, so everything a test evaluates afterwards runs after
  // loading.
  void Load(const std::u16string& url, const std::string& markup) {
    ombrix::host::RegisterMemoryResource(url, markup);
    OpenRecorded();
    NavigateAndWait(url);
  }
};

// The writing script runs to its end first, which puts "a-end" before "written"; the written
// script then precedes the page's next one. In the markup the closing tag is spelled with a
// backslash, so that the HTML parser does not end the outer script there, while JavaScript reads a
// plain slash.
TEST_F(DocumentWrite, WrittenScriptsRunRightAfterTheWritingOne) {
  Load(u"memory://write/order.html",
       "<body><script>var order = ['a'];"
       "document.write('<script>order.push(\"written\")<\\/script>'); order.push('a-end');</script>"
       "<script>order.push('b');</script></body>");
  EXPECT_EQ(Evaluate(u"order.join()"), u"a,a-end,written,b");
  // Two scripts stand in the page and one was written.
  EXPECT_EQ(Evaluate(u"document.getElementsByTagName('script').length"), u"3");
}

// The arguments of one write are joined without separators. The pre element is opened by writeln
// and closed by a later write, so markup may span calls, and writeln's newline ends up inside it
// after the x.
TEST_F(DocumentWrite, WrittenMarkupIsThereForTheScriptsThatFollow) {
  Load(u"memory://write/markup.html",
       "<body><p id='before'>b</p><script>document.write('<p id=\"w\">', 'one', ' two', '</p>');"
       "document.writeln('<pre id=\"l\">x'); document.write('</pre>'); document.close();</script>"
       "<script>var seen = document.getElementById('w').innerHTML; var kids = document.body.children;"
       "var order = [kids[0].id, kids[1].tagName, kids[2].id, kids[3].id].join();</script></body>");
  EXPECT_EQ(Evaluate(u"seen"), u"one two");
  EXPECT_EQ(Evaluate(u"order"), u"before,SCRIPT,w,l") << "what was written follows the writing script";
  EXPECT_EQ(Evaluate(u"document.getElementById('l').innerHTML"), u"x\n");
}

// Writing works from an external script too: its nested script runs before the body's, although
// the external one was itself written.
TEST_F(DocumentWrite, WrittenExternalAndNestedScriptsKeepTheOrder) {
  ombrix::host::RegisterMemoryResource(u"memory://write/external.js",
                                       "order.push('external'); document.write('<script>order.push(\"nested\")<\\/script>');");
  Load(u"memory://write/nested.html",
       "<head><script>var order = []; document.write('<script src=\"memory://write/external.js\"><\\/script>');"
       "order.push('head');</script></head>"
       "<body><script>order.push('body');</script></body>");
  EXPECT_EQ(Evaluate(u"order.join()"), u"head,external,nested,body");
}

// Each run writes another call of the same function, so loading ends only if the host stops the
// chain. The test asks for more than one run and does not fix the limit.
TEST_F(DocumentWrite, ScriptsThatKeepWritingThemselvesEnd) {
  Load(u"memory://write/endless.html",
       "<body><script>var runs = 0; function again() { runs++; document.write('<script>again()<\\/script>'); }"
       "again();</script><script>var after = runs;</script></body>");
  const std::u16string runs = Evaluate(u"runs");
  // Evaluate gives an empty text on failure, and stoi would throw on it.
  ASSERT_FALSE(runs.empty());
  EXPECT_GT(std::stoi(std::string(runs.begin(), runs.end())), 1);
  EXPECT_EQ(Evaluate(u"after"), runs) << "the page's own next script still ran, last";
}

TEST_F(DocumentWrite, AfterLoadingWritingIsRefused) {
  Load(u"memory://write/late.html", "<body><p id='kept'>kept</p></body>");
  // The exception is turned into text within the script, because Evaluate would report an uncaught
  // one only as an empty string.
  EXPECT_EQ(Evaluate(u"try { document.write('<p>late</p>'); 'written' } catch (e) { String(e.message || e) }"),
            u"document.write is not available once the page has loaded");
  EXPECT_EQ(Evaluate(u"document.close(); document.body.innerHTML"), u"<p id=\"kept\">kept</p>");
  // The final 1 gives the expression a value at once, whatever the timer does later.
  EXPECT_EQ(Evaluate(u"var fired = ''; setTimeout(function () {"
                     u"try { document.writeln('x') } catch (e) { fired = 'refused' } }, 0); 1"),
            u"1");
  // The timer fires only once the window's queue is empty, so the questions leave it time
  // between them; the bound is generous for sanitizers and load, and the wait ends at once.
  std::u16string fired;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fired != u"refused" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fired = Evaluate(u"fired");
  }
  EXPECT_EQ(fired, u"refused") << "a timer's script after loading is refused too";
}

}  // namespace
