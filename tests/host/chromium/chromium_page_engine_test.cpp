// The chromium engine in a browser window, in-process, on pages of the local test server:
// the navigation events are the built-in engine's, also of a page that goes elsewhere on its
// own, the host's documents hold what the page's scripts made of them, calls of a native object put on the
// window reach it in order with their arguments as automation values, without holding up
// the page, and its scripts' errors, syntax errors and evaluations reach the debugging
// service with their frames.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "host/browser/web_browser_object.h"
#include "host/chromium/chromium_browser.h"
#include "host/chromium/chromium_page_engine.h"
#include "host/debug/debug_service.h"
#include "host/script/engine_text.h"
#include "host/script/host_com_module.h"
#include "host/settle/settle_wait.h"
#include "platform/base/text_conversion.h"
#include "platform/com/dispatch_ex.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/inet/url_cache.h"
#include "platform/interfaces/exdispid.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window_position.h"
#include "platform/interfaces/mshtml.h"
#include "tests/host/chromium/chromium_test_support.h"
#include "tests/support/host_fixture.h"
#include "tests/support/recording_break_sink.h"

namespace ombrix::host::chromium {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::EventRecorder;
using test::HostFixture;

// How long chromium may take to answer on a machine loaded with other tests, this process
// built with a sanitizer: every wait is on a condition, this only bounds a fault.
constexpr auto kAnswerBound = 60s;

// A value as the test writes it down: its type and its text ("null", "undefined" for those,
// an object's text, elements and markup as it offers them).
std::string Describe(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return "undefined";
    case VT_NULL: return "null";
    case VT_DISPATCH: {
      // Builds the text in up to three parts: the object's default value, then "[n]" if it answers
      // member -2700 with an array, then its markup if it is an element. The array [1, 'x', {a:
      // 2}] comes out as "object:1,x,[object Object][3]".
      std::string text = "object:";
      VARIANT read;
      VariantInit(&read);
      DISPPARAMS none{};
      if (SUCCEEDED(value.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &read, nullptr, nullptr)))
        text += WideToUtf8(std::u16string(read.bstrVal, SysStringLen(read.bstrVal)));
      // Emptied here because the same variant receives the next read; its string would leak
      // otherwise.
      VariantClear(&read);
      if (SUCCEEDED(value.pdispVal->Invoke(-2700, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &read, nullptr, nullptr))) {
        // Starts at -1 so that a bound that can't be read counts as no elements. The count takes
        // the lower bound as zero: an upper bound of 2 gives "[3]".
        LONG upper = -1;
        SafeArrayGetUBound(read.parray, 1, &upper);
        text += "[" + std::to_string(upper + 1) + "]";
      }
      VariantClear(&read);
      com::ComPtr<IHTMLElement> element;
      BSTR markup = nullptr;
      if (SUCCEEDED(value.pdispVal->QueryInterface(IID_PPV_ARGS(element.ReleaseAndGetAddressOf()))) &&
          SUCCEEDED(element->get_outerHTML(&markup)))
        text += " markup:" + WideToUtf8(std::u16string(markup, SysStringLen(markup)));
      // Reached for objects that aren't elements too: markup is still null then, and SysFreeString
      // accepts null.
      SysFreeString(markup);
      return text;
    }
    // The type number goes before the text so that equal texts of different types stay apart: the
    // integer 1 gives "3:1", a string "1" would give "8:1".
    default: {
      VARIANT text;
      VariantInit(&text);
      // Converts into a second variant, since the caller's value is const and must keep its type
      // for the number written below.
      if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return "?";
      std::string out = std::to_string(value.vt) + ":" + WideToUtf8(std::u16string(text.bstrVal, SysStringLen(text.bstrVal)));
      VariantClear(&text);
      return out;
    }
  }
}

// The property `name` of an object value, described.
std::string PropertyOf(const VARIANT& object, std::u16string name) {
  // "?" stands for a failure at any step: no object, a name the object doesn't know, a read that
  // fails. That keeps it distinct from "undefined", the text of a property that was read and is
  // empty.
  if (object.vt != VT_DISPATCH) return "?";
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object.pdispVal->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return "?";
  VARIANT value;
  VariantInit(&value);
  DISPPARAMS none{};
  if (FAILED(object.pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr))) return "?";
  const std::string text = Describe(value);
  VariantClear(&value);
  return text;
}

// A native object that writes down each call: "method(argument, ...)", arguments described;
// for an argument named in properties, also the value of those of its properties.
// Free-threaded: the test holds it while the window calls it.
class CallRecorder : public com::ComObjectRoot<com::FreeThreaded>, public IDispatch {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  // Agrees with the count of zero above: callers have to go through GetIDsOfNames and Invoke.
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    // Accepts whatever name is asked for and uses its one-based position as the id, so the first
    // lookup gives 1 and Invoke subtracts one again. A name looked up twice gets two ids that lead
    // to the same text. The list is used here and in Invoke without m_mutex, so both must run on
    // one thread.
    m_methods.emplace_back(names[0]);
    ids[0] = static_cast<DISPID>(m_methods.size());
    return S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    std::string call = WideToUtf8(m_methods[static_cast<std::size_t>(id - 1)]) + "(";
    // COM passes arguments last first, so counting down from cArgs - 1 to 0 restores the order of
    // the script. The separator is left out at n == 0, the script's last argument.
    for (UINT n = params->cArgs; n-- > 0;) {
      call += Describe(params->rgvarg[n]);
      if (params->rgvarg[n].vt == VT_DISPATCH) call += "{a=" + PropertyOf(params->rgvarg[n], u"a") + "}";
      call += n ? ", " : "";
    }
    call += ")";
    // Taken out under the lock but run after it is released. A hold may last as long as the answer
    // bound, and with the mutex held WaitForCalls and HoldNextCall would be stuck for that time.
    std::function<void()> hold;
    {
      std::lock_guard lock(m_mutex);
      // Recorded before the hold runs, so a waiting test can see the call while it is still being
      // held.
      m_calls.push_back(call);
      hold = m_hold;
      // Cleared so that the hold serves a single call; later ones return at once.
      m_hold = nullptr;
    }
    m_changed.notify_all();
    if (hold) hold();
    return S_OK;
  }

  std::vector<std::string> WaitForCalls(std::size_t count) {
    std::unique_lock lock(m_mutex);
    // A wait that runs out isn't reported here. The calls that did arrive are returned, and the
    // caller's comparison then shows which are missing.
    m_changed.wait_for(lock, kAnswerBound, [&] { return m_calls.size() >= count; });
    return m_calls;
  }
  // The next call runs this before it returns (on the window's thread).
  void HoldNextCall(std::function<void()> hold) {
    std::lock_guard lock(m_mutex);
    m_hold = std::move(hold);
  }

 private:
  std::vector<std::u16string> m_methods;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_calls;
  std::function<void()> m_hold;
};

void PutOnWindow(IWebBrowser2* browser, const std::u16string& name, IDispatch* object) {
  // Goes from the browser to its document, to the window of that document and to the window's
  // IDispatchEx, the interface that can add members by name. Must run on the window's thread, as
  // the prepare step of Open does.
  com::ComPtr<IDispatch> document;
  browser->get_Document(document.ReleaseAndGetAddressOf());
  com::ComPtr<IHTMLDocument2> html = document.As<IHTMLDocument2>();
  com::ComPtr<IHTMLWindow2> window;
  html->get_parentWindow(window.ReleaseAndGetAddressOf());
  com::ComPtr<IDispatchEx> expandos = window.As<IDispatchEx>();
  BSTR text = SysAllocString(name.c_str());
  DISPID id = DISPID_UNKNOWN;
  // fdexNameEnsure creates the member if the window doesn't have it yet; without the flag the
  // lookup of a new name such as "recorder" would fail.
  expandos->GetDispID(text, fdexNameEnsure, &id);
  SysFreeString(text);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  // Borrowed from the caller without AddRef, which is why the variant isn't cleared at the end.
  value.pdispVal = object;
  // COM wants the new value of a property put passed as a named argument with this id, so params
  // holds one argument and one name.
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &putId, 1, 1};
  expandos->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

// Starts one browser per test and lets the test open windows on it one after another. Options()
// selects the chromium engine, while default options give the built-in engine to compare with.
// Recorder and events belong to the window's thread and are reached through Run.
class ChromiumPage : public testing::Test {
 protected:
  void SetUp() override {
    if (ChromiumExecutable().empty()) GTEST_SKIP() << MissingChromiumMessage();
    std::string error;
    m_browser = ChromiumBrowser::Start({}, &error);
    ASSERT_TRUE(m_browser) << error;
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp and after a test that called Close
    // itself, and there is no window in those cases.
    if (m_window) {
      m_window->Run([this] { m_recorder.reset(); });
      m_window->Close();
    }
  }
  BrowserOptions Options() {
    BrowserOptions options;
    // The factory captures its own shared pointer, so the browser lives at least as long as the
    // options that hold the factory.
    options.engine = [browser = m_browser](BrowserWindow& window) -> std::unique_ptr<PageEngine> {
      return std::make_unique<ChromiumPageEngine>(window, browser, kAnswerBound);
    };
    return options;
  }
  // Opens a window, records its events and runs prepare at the top-level NavigateComplete2,
  // then opens url and waits until the navigation has run (its load, then its frames drawn).
  void Open(BrowserOptions options, const std::u16string& url, std::function<void(IWebBrowser2*)> prepare = nullptr) {
    // Opened without an address so that the recorder can be attached before the navigation starts;
    // events of a page given here could be missed.
    m_window = m_fixture.Open(u"", std::move(options));
    ASSERT_TRUE(m_window->Run([&] {
      // Created on the window's thread, where Close and TearDown release it again. The handler set
      // below copies prepare, because it stays with the recorder after Open has returned.
      m_recorder = std::make_unique<EventRecorder>(m_window->browser());
      if (prepare)
        m_recorder->OnEvent([this, prepare](DISPID id, DISPPARAMS* params) {
          // Event arguments are stored in reverse, so of NavigateComplete2's two, rgvarg[1] is the
          // first: the browser object that navigated. A frame reports an object of its own, and
          // the comparison keeps prepare from running for it.
          if (id == DISPID_NAVIGATECOMPLETE2 && params->rgvarg[1].pdispVal == m_window->browser()) prepare(m_window->browser());
        });
      BSTR address = SysAllocString(url.c_str());
      m_window->browser()->Navigate(address, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(address);
    }));
    // Allows 150 seconds: twice the 60 second answer bound and 30 more. A failure here returns
    // from Open but not from the test that called it.
    ASSERT_TRUE(m_window->WaitUntilSettled(2 * kAnswerBound + 30s));
  }
  std::vector<std::string> Events() {
    std::vector<std::string> events;
    // Copied on the window's thread, where the recorder is filled; Run has finished the copy by
    // the time it returns.
    m_window->Run([&] { events = m_recorder->events(); });
    return events;
  }
  void Close() {
    // The recorder goes first, while the window's thread can still run the task. Resetting
    // m_window afterwards lets the test call Open again and tells TearDown that nothing is left to
    // close.
    m_window->Run([this] { m_recorder.reset(); });
    m_window->Close();
    m_window.reset();
  }

  HostFixture m_fixture;
  std::shared_ptr<ChromiumBrowser> m_browser;
  std::unique_ptr<BrowserWindow> m_window;
  std::unique_ptr<EventRecorder> m_recorder;
};

TEST_F(ChromiumPage, NavigationEventsAreTheBuiltInEnginesForThePageAndEachFrame) {
  for (const char* page : {"simple.html", "frames.html", "iframes.html", "nested_frames.html"}) {
    Open({}, m_fixture.HttpUrl(page));
    // The built-in engine's events serve as the expectation, so the test needs no written list and
    // follows any change in that engine.
    const std::vector<std::string> builtIn = Events();
    Close();
    Open(Options(), m_fixture.HttpUrl(page));
    EXPECT_EQ(Events(), builtIn) << page;
    Close();
  }
}

// What the host's document of the top-level page tells: its address, its title and the markup
// of its body.
std::string DocumentFacts(IWebBrowser2* browser) {
  com::ComPtr<IDispatch> dispatch;
  com::ComPtr<IHTMLDocument2> document;
  if (FAILED(browser->get_Document(dispatch.ReleaseAndGetAddressOf())) || !dispatch ||
      FAILED(dispatch->QueryInterface(IID_PPV_ARGS(document.ReleaseAndGetAddressOf()))))
    return "no document";
  // Takes over the string and frees it. A null one gives an empty text, so a getter that failed
  // leaves an empty part between the bars instead of stopping the comparison.
  const auto text = [](BSTR value) {
    std::string out = WideToUtf8(std::u16string(value ? value : u"", SysStringLen(value)));
    SysFreeString(value);
    return out;
  };
  BSTR url = nullptr, title = nullptr, body = nullptr;
  document->get_URL(&url);
  document->get_title(&title);
  com::ComPtr<IHTMLElement> element;
  // A document without a body is allowed for: body stays null and the last part is empty.
  if (SUCCEEDED(document->get_body(element.ReleaseAndGetAddressOf())) && element) element->get_outerHTML(&body);
  return text(url) + " | " + text(title) + " | " + text(body);
}

// Waits until the window's page has settled: its load, its timers, the window's tasks.
void WaitForSettled(BrowserWindow& window) {
  // The deadline is 120 seconds from now. A failed assertion leaves this helper only; the calling
  // test goes on and compares what the page holds by then.
  ASSERT_TRUE(WaitForSettledPage(window, SettleRules{}, SettleClock::now() + 2 * kAnswerBound, [] { return true; }));
}

struct PageCase {
  const char* name;
  const char* path;
  std::string body;  // of the page's BODY element
};

// Three moments of change: while the page is parsed, 20 ms after its load, and by a navigation
// that starts from a timer set in onload. The last one goes to arrived.html, which the test has to
// serve as well.
const PageCase kChangingPages[] = {
    {"a script adds an element and sets the title", "/added.html",
     "<p>first</p><script>var p = document.createElement('p'); p.id = 'added'; p.appendChild(document.createTextNode('new'));"
     "document.body.appendChild(p); document.title = 'changed';</script>"},
    {"a timer changes the page after its load", "/later.html",
     "<div id='d'>old</div><script>onload = function () { setTimeout(function () {"
     "document.getElementById('d').setAttribute('class', 'done'); document.getElementById('d').firstChild.nodeValue = 'new';"
     "document.title = 'later'; }, 20); };</script>"},
    {"a page that goes elsewhere after its load", "/leaving.html",
     "<script>onload = function () { setTimeout(function () { location.href = 'arrived.html'; }, 0); };</script>"},
};

// The same page gives the same events and ends with the same document in both engines.
TEST_F(ChromiumPage, ThePagesDocumentAndEventsAreAsInTheBuiltInEngineAfterItsScriptsChangedThem) {
  m_fixture.server().ServeText("/arrived.html", "text/html",
                               "<html><head><title>arrived</title></head><body><p>here</p></body></html>");
  for (const PageCase& page : kChangingPages) {
    m_fixture.server().ServeText(page.path, "text/html",
                                 "<html><head><title>t</title></head><body>" + page.body + "</body></html>");
    const std::u16string url = Utf8ToWide(m_fixture.server().Url(page.path));
    std::vector<std::string> facts, events;
    // The built-in engine runs first, so index 0 of facts and events is its result and index 1
    // chromium's.
    for (const bool chromium : {false, true}) {
      Open(chromium ? Options() : BrowserOptions{}, url);
      // Open has waited for the navigation, but these pages change themselves from timers later
      // on; read at once, the document could still be the old one.
      WaitForSettled(*m_window);
      std::string document;
      m_window->Run([&] { document = DocumentFacts(m_window->browser()); });
      facts.push_back(document);
      events.push_back(testing::PrintToString(Events()));
      Close();
    }
    EXPECT_EQ(facts[1], facts[0]) << page.name;
    EXPECT_EQ(events[1], events[0]) << page.name;
  }
}

TEST_F(ChromiumPage, NativeCallsArriveInOrderWithTheirArgumentsWhileThePageGoesOn) {
  // The calls sit in a timer, so they come after the script itself has ended, and a second timer
  // set after them marks that the page went on.
  m_fixture.server().ServeText("/calls.html", "text/html",
                               "<html><body><p id='p'>hi</p><script>setTimeout(() => {"
                               "recorder.first('held');"
                               "recorder.note(1, 'two', 2.5, true, null, undefined, -0, 1e10, NaN);"
                               "recorder.note([1, 'x', {a: 2}], {a: 7}, document.getElementById('p'));"
                               "(() => recorder.note(`arrow ${40 + 2}`))();"
                               "setTimeout(() => { document.title = 'went on'; dispatchEvent(new Event('went-on')); }, 50);"
                               "}, 0);</script></body></html>");
  auto recorder = com::ComPtr<com::ComObject<CallRecorder>>();
  ASSERT_TRUE(SUCCEEDED(com::ComObject<CallRecorder>::Create(hostComModule(), &recorder)));
  // The first call holds the window's thread until the page has gone on without it: its
  // later timer has run.
  std::string titleMeanwhile;
  // Runs on the window's thread inside the first native call. If that call held up the page, the
  // title would never change, the wait would end at the bound and titleMeanwhile would hold an
  // error text.
  recorder->HoldNextCall([&] {
    // The expression looks at the title before it listens for the event, so it answers as well
    // when the page's timer ran first.
    const DevToolsReply reply = m_browser->Call(
        "Runtime.evaluate",
        R"js({"expression": "new Promise(r => document.title === 'went on' ? r(document.title) : addEventListener('went-on', () => r(document.title)))", "awaitPromise": true, "returnByValue": true})js",
        kAnswerBound);
    titleMeanwhile = reply.ok ? json::parse(reply.result)["result"].value("value", "") : reply.error;
  });
  // The recorder is put on the window at NavigateComplete2, so that the name exists when the
  // page's timer calls it.
  Open(Options(), Utf8ToWide(m_fixture.server().Url("/calls.html")),
       [&](IWebBrowser2* browser) { PutOnWindow(browser, u"recorder", recorder.Get()); });
  // Numbers that fit an integer arrive as type 3 and others as type 5: 1 is "3:1", but 1e10 is too
  // large for 32 bits and gives "5:10000000000". Negative zero is also type 5, though its text is
  // "0". Of the object arguments only {a: 7} has the property a, hence "a=3:7" there and
  // "a=undefined" elsewhere.
  const std::vector<std::string> expected = {
      "first(8:held)",
      "note(3:1, 8:two, 5:2.5, 11:True, null, undefined, 5:0, 5:10000000000, 5:NaN)",
      "note(object:1,x,[object Object][3]{a=undefined}, object:[object Object]{a=3:7}, "
      "object:[object HTMLParagraphElement] markup:<p id=\"p\">hi</p>{a=undefined})",
      "note(8:arrow 42)",
  };
  EXPECT_EQ(recorder->WaitForCalls(expected.size()), expected);
  // Read after all four calls are in. The window's thread takes them one after another, so the
  // first call, which writes the title, has returned by then.
  EXPECT_EQ(titleMeanwhile, "went on");
}

TEST_F(ChromiumPage, TheDocumentViewShowsThePageAsChromiumDrewItAtTheViewsSize) {
  // Three bars of 40 pixels cover rows 0 to 119, and the page's white background follows. Margin 0
  // puts the first bar at the top left corner.
  m_fixture.server().ServeText("/bars.html", "text/html",
                               "<html><body style='margin:0'><div style='height:40px;background:#f00'></div>"
                               "<div style='height:40px;background:#0f0'></div>"
                               "<div style='height:40px;width:50%;background:#00f'></div></body></html>");
  Open(Options(), Utf8ToWide(m_fixture.server().Url("/bars.html")));
  HBITMAP picture = gdi::CaptureWindow(m_window->documentView());
  ASSERT_NE(picture, nullptr);
  RECT view{};
  GetClientRect(m_window->documentView(), &view);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, picture);
  struct Probe {
    int x, y;
    COLORREF colour;
  };
  // Rows in the page's order; the half-wide bar ends at half the view's width.
  const int right = view.right - 2;
  // Rows 20, 60 and 100 are the middles of the bars and 140 lies below them. The two probes around
  // half the width pin the end of the blue bar: in a view 800 wide, 398 must be blue and 402
  // white. A picture drawn at another size and stretched or cut would miss these.
  for (const Probe& probe : std::vector<Probe>{{right, 20, RGB(255, 0, 0)},
                                               {right, 60, RGB(0, 255, 0)},
                                               {view.right / 2 - 2, 100, RGB(0, 0, 255)},
                                               {view.right / 2 + 2, 100, RGB(255, 255, 255)},
                                               {right, 140, RGB(255, 255, 255)}})
    EXPECT_EQ(GetPixel(dc, probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
  // A bitmap can't be deleted while it is selected into a device context, so the previous one goes
  // back in first.
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(picture);
}

TEST_F(ChromiumPage, MouseAndKeysOfTheDocumentViewReachThePage) {
  m_fixture.server().ServeText("/input.html", "text/html",
                               "<html><body style='margin:0'>"
                               "<input id='field' style='position:absolute;left:10px;top:10px;width:200px;height:30px'>"
                               "<script>const field = document.getElementById('field');"
                               "field.onclick = () => document.title = 'clicked';"
                               "field.onkeyup = e => { if (e.keyCode === 8) { document.title += ' done';"
                               " dispatchEvent(new Event('done')); } };"
                               "</script></body></html>");
  Open(Options(), Utf8ToWide(m_fixture.server().Url("/input.html")));
  // A user clicks what has been drawn: the page has shown two frames.
  ASSERT_TRUE(m_browser->Call("Runtime.evaluate",
                              R"js({"expression": "new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))", "awaitPromise": true})js",
                              kAnswerBound)
                  .ok);
  const HWND view = m_window->documentView();
  // Inside the field, which begins at 10,10 and is 200 by 30 pixels, so the click also gives it
  // the focus for the keys.
  const LPARAM inField = MAKELPARAM(50, 25);
  PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, inField);
  PostMessageW(view, WM_LBUTTONUP, 0, inField);
  // Keys as the keyboard gives them: the window's loop makes the characters of the keys.
  for (const WPARAM key : {WPARAM('H'), WPARAM('I'), WPARAM('1')}) {
    // Only key messages are posted, no characters: 'H' without shift has to become "h" on the way.
    PostMessageW(view, WM_KEYDOWN, key, 0);
    PostMessageW(view, WM_KEYUP, key, 0);
  }
  // Removes the "1" typed last, so "hi1" becomes "hi". Its key-up makes the page add " done" to
  // the title, which marks the end of the input.
  PostMessageW(view, WM_KEYDOWN, VK_BACK, 0);
  PostMessageW(view, WM_KEYUP, VK_BACK, 0);
  // The answer comes once the last key has reached the page.
  const DevToolsReply reply = m_browser->Call(
      "Runtime.evaluate",
      R"js({"expression": "new Promise(r => { const answer = () => r(document.title + ' ' + field.value); document.title.endsWith('done') ? answer() : addEventListener('done', answer); })", "awaitPromise": true, "returnByValue": true})js",
      kAnswerBound);
  ASSERT_TRUE(reply.ok) << reply.error;
  // Three results in one text: "clicked" from the click, " done" from the key-up of the backspace,
  // and "hi" as the field's value.
  EXPECT_EQ(json::parse(reply.result)["result"].value("value", ""), "clicked done hi");
}

TEST_F(ChromiumPage, TheUrlCacheAnswersTheScriptsThatChromiumLoaded) {
  struct Script {
    std::string path;
    std::string body;
  };
  // The second body has letters outside ASCII, so a cached copy in another encoding than the
  // served UTF-8 would not compare equal.
  const std::vector<Script> scripts = {{"/first.js", "var first = 1;\n"},
                                       {"/second.js", "function second() { return 'zweite \u00e9t\u00e9'; }\n"}};
  std::string page = "<html><body>";
  for (const Script& script : scripts) {
    m_fixture.server().ServeText(script.path, "text/javascript; charset=utf-8", script.body);
    page += "<script src='" + script.path + "'></script>";
  }
  m_fixture.server().ServeText("/scripts.html", "text/html", page + "<script>var inline = 2;</script></body></html>");
  Open(Options(), Utf8ToWide(m_fixture.server().Url("/scripts.html")));
  for (const Script& script : scripts) {
    const inet::CachedBody cached = inet::FindInUrlCache(Utf8ToWide(m_fixture.server().Url(script.path)));
    ASSERT_TRUE(cached) << script.path;
    EXPECT_EQ(*cached, script.body) << script.path;
  }
  // The page keeps its own body, not its inline script's text.
  const inet::CachedBody pageBody = inet::FindInUrlCache(Utf8ToWide(m_fixture.server().Url("/scripts.html")));
  ASSERT_TRUE(pageBody);
  EXPECT_NE(pageBody->find("<html>"), std::string::npos);
}

class ChromiumBreaks : public ChromiumPage {
 protected:
  void SetUp() override {
    // The base part comes first. The sink is replaced even if that part skipped or failed, so
    // TearDown can restore m_previous in every case.
    ChromiumPage::SetUp();
    m_previous = debug::DebugService::instance().sink();
    debug::DebugService::instance().setSink(&m_sink);
  }
  // A test that failed while the page was stopped lets it go on, so that its window can close.
  void TearDown() override {
    for (const auto& session : debug::DebugService::instance().sessions())
      if (session->paused()) session->resume();
    // Joined before the base class looks at m_window, which the opening thread sets. Sessions are
    // resumed above because a stopped page would keep Open, and so this join, waiting.
    if (m_opening.joinable()) m_opening.join();
    ChromiumPage::TearDown();
    debug::DebugService::instance().setSink(m_previous);
  }
  // Opens url on another thread: the page stops at a break before the navigation has run.
  void OpenMeanwhile(const std::string& path) {
    // The address is made on the calling thread and moved into the closure, so the new thread
    // doesn't depend on path.
    m_opening = std::thread([this, url = Utf8ToWide(m_fixture.server().Url(path))] { Open(Options(), url); });
  }
  std::optional<debug::EvalReply> Evaluate(debug::ScriptSession& session, int level, const std::string& expression) {
    // The reply may come after the wait has given up.
    auto reply = std::make_shared<std::promise<std::optional<debug::EvalReply>>>();
    auto answer = reply->get_future();
    // The callback shares the promise, so a late reply still has somewhere to go. The caller gets
    // nullopt both for a wait that ran out and for an evaluation answered without a value.
    session.evaluate(level, expression, [reply](std::optional<debug::EvalReply> r) { reply->set_value(std::move(r)); });
    return answer.wait_for(kAnswerBound) == std::future_status::ready ? answer.get() : std::nullopt;
  }

  test::RecordingBreakSink m_sink;
  debug::BreakSink* m_previous = nullptr;
  std::thread m_opening;
};

TEST_F(ChromiumBreaks, AnUncaughtErrorStopsThePageWithItsFramesAndEvaluatesInThem) {
  m_fixture.server().ServeText("/error.html", "text/html",
                               "<html><body><p>x</p><script>var before = 1;</script><script>\n"
                               "function inner(local) {\n"
                               "  throw new RangeError('deep ' + local); }\n"
                               "const middle = () => inner(5);\n"
                               "middle();\n"
                               "</script></body></html>");
  OpenMeanwhile("/error.html");
  const auto stop = m_sink.next(kAnswerBound);
  ASSERT_TRUE(stop);
  auto& [session, event] = *stop;
  EXPECT_EQ(event.kind, debug::BreakEvent::Kind::Error);
  EXPECT_EQ(event.message, u"RangeError: deep 5");
  ASSERT_TRUE(event.document);
  EXPECT_EQ(event.document->names().fileName, u"error.html");
  // The event's document is the text of the failing script alone, not the whole page: these 23
  // characters begin with the break after its tag.
  EXPECT_EQ(event.document->text().substr(0, 23), u"\nfunction inner(local) ");
  const auto frames = session->callStack(kAnswerBound);
  ASSERT_TRUE(frames);
  struct Expected {
    std::string function;
    std::uint32_t line, column;
  };
  // Innermost first, with lines from 1 and columns from 0, counted within the script. In "const
  // middle = () => inner(5);" the call starts after 21 characters, hence 4 and 21.
  const std::vector<Expected> expected = {{"inner", 3, 2}, {"middle", 4, 21}, {"global", 5, 0}};
  ASSERT_EQ(frames->size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ((*frames)[n].function, expected[n].function) << n;
    EXPECT_EQ((*frames)[n].line, expected[n].line) << n;
    EXPECT_EQ((*frames)[n].column, expected[n].column) << n;
    EXPECT_EQ((*frames)[n].engineFile, event.engineFile) << n;
  }
  struct Evaluation {
    int level;
    std::string expression;
    bool failed;
    std::u16string text;
  };
  // Level -1 sees inner's parameter, so local is 5 and the text "10". The last two show that an
  // expression that throws and one that doesn't parse both come back as failed replies with the
  // error's text.
  for (const Evaluation& e : std::vector<Evaluation>{{-1, "String(local * 2)", false, u"10"},
                                                     {-3, "String(before + 1)", false, u"2"},
                                                     {-1, "missing + 1", true, u"ReferenceError: missing is not defined"},
                                                     {-1, "(", true, u"SyntaxError: Unexpected end of input"}}) {
    const auto reply = Evaluate(*session, e.level, e.expression);
    ASSERT_TRUE(reply) << e.expression;
    EXPECT_EQ(reply->failed, e.failed) << e.expression;
    EXPECT_EQ(script::fromEngineText(reply->value.bytes), e.text) << e.expression;
  }
  // Evaluating, even with errors, must not let the page go on; only the resume below does, and the
  // opening thread can then finish.
  EXPECT_TRUE(session->paused());
  session->resume();
  m_opening.join();
  EXPECT_FALSE(session->paused());
}

TEST_F(ChromiumBreaks, AScriptThatFailsToParseIsACompileErrorAtItsLineButAFailedJsonTextIsNot) {
  m_fixture.server().ServeText("/syntax.html", "text/html",
                               "<html><body><script>JSON.parse('{broken');</script>"
                               "<script>\nvar fine = 1;\nvar broken = ;\n</script></body></html>");
  OpenMeanwhile("/syntax.html");
  const auto thrown = m_sink.next(kAnswerBound);
  ASSERT_TRUE(thrown);
  EXPECT_EQ(thrown->second.kind, debug::BreakEvent::Kind::Error);
  EXPECT_EQ(thrown->second.message.substr(0, 12), u"SyntaxError:");
  // The page stands still at the first script's error; without this it would never reach the
  // second script.
  thrown->first->resume();
  const auto stop = m_sink.next(kAnswerBound);
  // Joined without another resume: the compile error is expected to be reported without stopping
  // the page.
  m_opening.join();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->second.kind, debug::BreakEvent::Kind::CompileError);
  EXPECT_EQ(stop->second.message, u"SyntaxError: Unexpected token ';'");
  // The script text starts with a line break, which makes "var broken = ;" its third line.
  EXPECT_EQ(stop->second.line, 3u);
  ASSERT_TRUE(stop->second.document);
  EXPECT_EQ(stop->second.document->text(), u"\nvar fine = 1;\nvar broken = ;\n");
}

TEST_F(ChromiumBreaks, APauseAskedForIsTakenWhenThePageNextRunsScript) {
  Open(Options(), m_fixture.HttpUrl("simple.html"));
  const auto sessions = debug::DebugService::instance().sessions();
  std::shared_ptr<debug::ScriptSession> session;
  // The service lists sessions by thread, and the one wanted is that of this window's thread.
  for (const auto& candidate : sessions)
    if (candidate->threadId() == m_window->threadId()) session = candidate;
  ASSERT_TRUE(session);
  // The request alone stops nothing, since the page is idle; it takes effect with the execScript
  // below.
  session->requestPause();
  EXPECT_FALSE(session->paused());
  m_window->Run([&] {
    com::ComPtr<IDispatch> document;
    m_window->browser()->get_Document(document.ReleaseAndGetAddressOf());
    com::ComPtr<IHTMLWindow2> window;
    document.As<IHTMLDocument2>()->get_parentWindow(window.ReleaseAndGetAddressOf());
    BSTR code = SysAllocString(u"var marker = 1;");
    // Run has to return although this script halts, because the resume is given by the same test
    // thread further down.
    window->execScript(code, nullptr, nullptr);
    SysFreeString(code);
  });
  const auto stop = m_sink.next(kAnswerBound);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->second.kind, debug::BreakEvent::Kind::Halt);
  const auto reply = Evaluate(*stop->first, -1, "String(typeof marker)");
  ASSERT_TRUE(reply);
  // The halt comes before the script's first statement: marker is declared but not assigned. Had
  // the line run, the type would be "number".
  EXPECT_EQ(script::fromEngineText(reply->value.bytes), u"undefined");
  stop->first->resume();
}

}  // namespace
}  // namespace ombrix::host::chromium
