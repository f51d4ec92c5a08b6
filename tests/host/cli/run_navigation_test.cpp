// Navigation as `ombrix run` reports it, on pages of the local test server: on each engine
// (chromium, where installed, shows what a browser does) forms sent with GET and POST, with
// what scripts changed and reset, the history object and moves to fragments after the page's
// load, the page's dialogs answered with OK and listed, and the document list holding what
// scripts added; on the built-in engine the same moves while the page loads (chromium replaces
// the entry then), a page from the network refused a file: address, and the windows it opened.
#include <gtest/gtest.h>

#include <string>

#include "host/chromium/chromium_process.h"
#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

// Each test starts its own server and has its own registry, so paths served in one test mean
// nothing in another.
class RunNavigation : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "chromium" && ombrix::host::chromium::ChromiumExecutable().empty())
      GTEST_SKIP() << ombrix::host::chromium::MissingChromiumMessage();
  }
  // The argument is a path on the test server, which is turned into a full address here. Runs that
  // need further options start the program themselves.
  ChildResult Run(const std::string& path) {
    return RunChild(BuiltFile("bin/ombrix"), {"run", "--json", "--engine", GetParam(), "--registry",
                                              m_machine.registry().string(), "--timeout", "20", m_server.Url(path)});
  }
  // The script is put into the page unescaped and runs while the body is parsed, when the title is
  // already set.
  void Serve(const std::string& path, const std::string& script) {
    m_server.ServeText(path, "text/html", "<html><head><title>t</title></head><body><script>" + script +
                                              "</script></body></html>");
  }

  IsolatedMachine m_machine;
  LocalHttpServer m_server;
};

// The class adds nothing but is a suite of its own, so its tests can be run for the built-in
// engine alone while they share the helpers above.
class BuiltinRunNavigation : public RunNavigation {};

// A script may rely on the visit counter, because the tests place kVisits in front of it.
struct Case {
  const char* name;
  const char* script;  // of /page.html
  std::vector<std::string> expected;  // pieces of the report
};

// Each case on a page of its own: the server answers a path with what it was first given.
std::string PageOf(const char* stem, std::size_t index) { return "/" + std::string(stem) + std::to_string(index) + ".html"; }

// The cookie (kept while the run lasts) counts the visits, so each one knows its step.
const std::string kVisits =
    "var visit = +((document.cookie.match(/visit=(\\d+)/) || [0, 0])[1]) + 1;"
    "document.cookie = 'visit=' + visit + '; path=/';"
    "console.log('visit ' + visit + ' at ' + (location.search + location.hash || '-') + ' of ' + history.length);";

// The moves wait for a timer set in onload, so each one starts after the page has loaded and makes
// its own history entry.
TEST_P(RunNavigation, ReportsWhereScriptsLedThePageAfterItsLoad) {
  // In the first case visits 1 and 2 add ?2 and ?3, visit 3 goes back two entries to the bare
  // address, and visit 4 goes forward to ?2. That is visit 5, and the history still has 3 entries.
  // Its expected console list is complete, so entries of earlier pages must be gone. A fragment
  // does not load the page again, so there the count stays at visit 1. Replacing loads it a second
  // time with a history of 1.
  const Case cases[] = {
      {"history walks back and forward",
       "onload = function () { setTimeout(function () {"
       "  if (visit == 1) location.href = location.pathname + '?2';"
       "  if (visit == 2) location.href = location.pathname + '?3';"
       "  if (visit == 3) history.go(-2);"
       "  if (visit == 4) history.forward();"
       "}, 0); };",
       {R"(.html?2", "settled": true)", R"("console": [{"level": 1, "text": "visit 5 at ?2 of 3"}])"}},
      {"a fragment keeps the page and its scripts",
       "var state = 'kept'; onhashchange = function (e) {"
       "  console.log('hash', String(e.oldURL == location.href.split('#')[0]), String(e.newURL == location.href), location.hash,"
       "              state, history.length); };"
       "onload = function () { setTimeout(function () { if (visit == 1) location.hash = 'two'; }, 0); };",
       {R"(.html#two", "settled": true)", R"("text": "hash true true #two kept 2")", R"("text": "visit 1 at - of 1")"}},
      {"a replaced entry leaves the history as long", "onload = function () { setTimeout(function () {"
       "  if (visit == 1) location.replace('?replaced'); }, 0); };",
       {R"(.html?replaced", "settled": true)", R"("text": "visit 2 at ?replaced of 1")"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Serve(PageOf("loaded", i), kVisits + cases[i].script);
    // The path is built from the same index as the one served above, so each run opens the page of
    // its own case.
    const ChildResult result = Run(PageOf("loaded", i));
    // EXPECT rather than ASSERT lets the remaining cases run after one has failed.
    EXPECT_EQ(result.exitCode, 0) << cases[i].name << result.output;
    for (const std::string& piece : cases[i].expected)
      EXPECT_NE(result.output.find(piece), std::string::npos) << cases[i].name << ": " << piece << "\n" << result.output;
  }
}

// Here the scripts move the page at once, while it is still loading, and each move must still add
// an entry of its own.
TEST_P(BuiltinRunNavigation, ReportsWhereScriptsLedThePage) {
  const std::string& visits = kVisits;
  // The first walk again ends as visit 5 at ?2 with 3 entries. The refused file address must leave
  // the page where it was: the report has the message, and the only visit is number 1 with a
  // history of 1.
  const Case cases[] = {
      {"history walks back and forward",
       "if (visit == 1) location.href = location.pathname + '?2';"
       "if (visit == 2) location.href = location.pathname + '?3';"
       "if (visit == 3) history.go(-2);"
       "if (visit == 4) history.forward();",
       {R"(.html?2", "settled")", R"("text": "visit 5 at ?2 of 3")"}},
      {"a fragment keeps the page and its scripts",
       "var state = 'kept'; onhashchange = function (e) {"
       "  console.log('hash', String(e.oldURL == location.href.split('#')[0]), String(e.newURL == location.href), location.hash,"
       "              state, history.length); };"
       "if (visit == 1) location.hash = 'two';",
       {R"(.html#two", "settled")", R"("text": "hash true true #two kept 2")", R"("text": "visit 1 at - of 1")"}},
      {"a file address is refused",
       "if (visit == 1) location.href = 'file:///etc/hostname';",
       {R"(.html", "settled")", "Not allowed to load local resource: file:///etc/hostname", R"("text": "visit 1 at - of 1")"}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The visit counter comes first, since the case's script reads the variable it declares.
    Serve(PageOf("page", i), visits + cases[i].script);
    const ChildResult result = Run(PageOf("page", i));
    EXPECT_EQ(result.exitCode, 0) << cases[i].name << result.output;
    for (const std::string& piece : cases[i].expected)
      EXPECT_NE(result.output.find(piece), std::string::npos) << cases[i].name << ": " << piece << "\n" << result.output;
  }
}

TEST_P(RunNavigation, FormsSendTheirNamedControls) {
  // The page at /echo logs the request it received: the method, the address, a space and the body.
  // The expected GET texts therefore end in a space, with nothing after it.
  m_server.ServeRequestEcho("/echo");
  // The set mixes controls that are sent with ones that are not: an unchecked box, the radio
  // button not chosen, a disabled field and a reset button all have to be missing from the data.
  const std::string controls =
      "<input name=\"q\" value=\"a b&amp;c\"><input type=\"checkbox\" name=\"c\" checked>"
      "<input type=\"checkbox\" name=\"u\"><input type=\"radio\" name=\"r\" value=\"1\">"
      "<input type=\"radio\" name=\"r\" value=\"2\" checked><select name=\"s\"><option>x</option>"
      "<option selected value=\"y\">Y</option></select><textarea name=\"t\">line</textarea>"
      "<input name=\"d\" disabled value=\"1\"><input type=\"reset\" name=\"e\"><input name=\"\" value=\"3\">"
      "<input type=\"submit\" id=\"go\" name=\"go\" value=\"Go\"><button id=\"other\" name=\"other\">O</button>";
  // This is what the untouched form sends. The space becomes a plus sign and the ampersand %26, a
  // checked box without a value sends on, and the chosen option sends its value y instead of its
  // text Y. The submit buttons are missing because a button is sent only when it was the one
  // clicked.
  const std::string data = "q=a+b%26c&c=on&r=2&s=y&t=line";
  // A script changes every kind of control, apart from the defaults in the markup.
  const std::string changes =
      "function named(name) { return document.getElementsByName(name)[0]; }"
      "named('q').value = 'now'; named('c').checked = false; document.getElementsByName('r')[0].checked = true;"
      "named('s').selectedIndex = 0; named('t').value = 'typed';";
  struct Form {
    const char* name;
    const char* attributes;
    // A string rather than a pointer, because several cases join the shared changes with a script
    // of their own.
    std::string script;
    std::string logged;  // by the page the form led to; empty: the form stayed
  };
  // With GET the form's data takes the place of the query in the action, so old=1 is gone, and the
  // fragment is not sent. After the changes the unchecked box drops out, which leaves
  // q=now&r=1&s=x&t=typed. A call of submit() fires no submit event, so a handler returning false
  // stops the clicked button but not that call. A reset brings back the markup's values unless its
  // handler cancels it.
  const Form forms[] = {
      {"submit() with GET", R"(action="/echo?old=1#f")", "f.submit()", "GET /echo?" + data + " "},
      {"a submit button with POST", R"(action="echo" method="POST")", "go.click()", "POST /echo " + data + "&go=Go"},
      {"a button submits as itself", R"(action="echo" method="post")", "other.click()", "POST /echo " + data + "&other="},
      {"onsubmit returning false", R"(action="echo" onsubmit="return false")", "go.click()", ""},
      {"a listener cancelling", R"(action="echo")", "f.addEventListener('submit', function (e) { e.preventDefault(); }); go.click()", ""},
      {"submit() fires no submit", R"(action="echo" onsubmit="return false")", "f.submit()", "GET /echo?" + data + " "},
      {"the values of now are sent", R"(action="echo")", changes + "f.submit()", "GET /echo?q=now&r=1&s=x&t=typed "},
      {"reset() brings the defaults back", R"(action="echo")", changes + "f.reset(); f.submit()", "GET /echo?" + data + " "},
      {"a cancelled reset keeps them", R"(action="echo" onreset="return false")", changes + "f.reset(); f.submit()",
       "GET /echo?q=now&r=1&s=x&t=typed "},
      {"a reset button resets", R"(action="echo")", changes + "named('e').click(); f.submit()", "GET /echo?" + data + " "},
  };
  for (std::size_t i = 0; i < std::size(forms); ++i) {
    const Form& form = forms[i];
    // The variables f, go and other are declared before the case's script, which uses them by
    // these names. The last log call runs even when the form has been submitted, because the
    // navigation starts only after the script.
    m_server.ServeText(PageOf("form", i), "text/html",
                       std::string("<html><body><form id=\"f\" ") + form.attributes + ">" + controls +
                           "</form><script>var f = document.getElementById('f'), go = document.getElementById('go'),"
                           " other = document.getElementById('other'); " + form.script +
                           "; console.log('sent');</script></body></html>");
    const ChildResult result = Run(PageOf("form", i));
    EXPECT_EQ(result.exitCode, 0) << form.name << result.output;
    // The closing quote makes the match cover the text to its end, so extra data after the
    // expected part fails the test.
    const std::string expected = form.logged.empty() ? R"("text": "sent")" : R"("text": ")" + form.logged + "\"";
    EXPECT_NE(result.output.find(expected), std::string::npos) << form.name << ": " << expected << "\n" << result.output;
    // A form that stayed must leave its own page as an address in the report, which the quote
    // after the path pins down; any other must have led to /echo.
    EXPECT_NE(result.output.find(form.logged.empty() ? PageOf("form", i) + "\"" : "/echo"), std::string::npos)
        << form.name << result.output;
  }
}

TEST_P(RunNavigation, DialogsAreAnsweredWithOkAndListed) {
  // OK makes confirm return true and prompt return its default text. The last prompt has no
  // default, and JSON.stringify makes an empty string and null look different in the log.
  Serve("/dialogs.html",
        "alert('Hello'); var sure = confirm('Sure?'); var name = prompt('Your name?', 'Ann'); var none = prompt('Nothing?');"
        "console.log(String(sure), name, JSON.stringify(none));");
  const ChildResult result = Run("/dialogs.html");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The list keeps the order of the calls. Only prompts carry an answer.
  const std::string dialogs = R"("dialogs": [{"kind": "alert", "text": "Hello"}, {"kind": "confirm", "text": "Sure?"}, )"
                              R"({"kind": "prompt", "text": "Your name?", "answer": "Ann"}, )"
                              R"({"kind": "prompt", "text": "Nothing?", "answer": ""}])";
  for (const std::string& piece : {dialogs, std::string(R"("text": "true Ann \"\"")")})
    EXPECT_NE(result.output.find(piece), std::string::npos) << piece << "\n" << result.output;
}

// The add-on's document list reads the page's document as the page's scripts left it.
TEST_P(RunNavigation, TheDocumentListHoldsTheScriptThatAScriptAdded) {
  // The added script logs the title to show when it ran. A script element with a src that is
  // inserted by a script runs only after the current script has ended, so it already sees the
  // title set on the last line of the page.
  m_server.ServeText("/added.js", "text/javascript", "console.log('added ran', document.title);");
  Serve("/adding.html", "var s = document.createElement('script'); s.src = 'added.js'; document.body.appendChild(s);"
                        "document.title = 'after';");
  // The run is started directly because the panel option has to come before the address, which the
  // helper puts last.
  const ChildResult result = RunChild(BuiltFile("bin/ombrix"), {"run", "--json", "--engine", GetParam(), "--registry",
                                                                m_machine.registry().string(), "--timeout", "20", "--panel",
                                                                "source", m_server.Url("/adding.html")});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // The document list is compared whole and in order, so a missing or additional entry fails as
  // well. The added script is listed under the name it was given, the page under its full address.
  for (const std::string& piece : {std::string(R"("text": "added ran after")"),
                                   R"("documents": ["", "added.js", ")" + m_server.Url("/adding.html") + R"("])"})
    EXPECT_NE(result.output.find(piece), std::string::npos) << piece << "\n" << result.output;
}

// The chromium instances skip themselves in SetUp where that browser is not installed.
INSTANTIATE_TEST_SUITE_P(Engines, RunNavigation, testing::Values("builtin", "chromium"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST_P(BuiltinRunNavigation, OpenedWindowsAreListedAsTheyShow) {
  // The title names the page that opened the window, so the expected text shows that the new
  // window can reach its opener and read its address.
  Serve("/opened.html", "document.title = 'opened' + (opener ? ' by ' + opener.location.href.split('/').pop() : '');");
  // One window stays open under the name pop; the other is closed at once. The page then tries to
  // close its own window, which must not stop the script: the log call after it still has to
  // appear.
  Serve("/opener.html",
        "document.title = 'opener'; var kept = open('opened.html', 'pop'); var gone = open('about:blank');"
        "gone.close(); close(); console.log(typeof kept, String(kept.closed));");
  const ChildResult result = Run("/opener.html");
  ASSERT_EQ(result.exitCode, 0) << result.output;
  // A closed window stays in the list, marked as closed, and the windows stand in the order they
  // were opened.
  const std::string windows = R"("windows": [{"url": ")" + m_server.Url("/opened.html") +
                              R"(", "title": "opened by opener.html", "name": "pop", "closed": false}, )"
                              R"({"url": "about:blank", "title": "", "name": "", "closed": true}])";
  // The attempt to close the main window is listed among the dialogs. Its text is matched only
  // from the beginning, so the pattern has no closing quote. The last piece shows that the report
  // still names the opener's page.
  for (const std::string& piece : {windows, std::string(R"("text": "object false")"),
                                   std::string(R"({"kind": "close", "text": "The webpage you are viewing is trying to close the window.)"),
                                   std::string(R"("url": ")") + m_server.Url("/opener.html")})
    EXPECT_NE(result.output.find(piece), std::string::npos) << piece << "\n" << result.output;
}


// Instantiating this suite with one engine keeps its tests from running on chromium.
INSTANTIATE_TEST_SUITE_P(Builtin, BuiltinRunNavigation, testing::Values("builtin"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
