// The object model that page scripts see, area by area: each case is an expression evaluated
// in the page and the text a browser gives for it.
#include <string>

#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

// Checks the script objects of a page by evaluating pairs of statements and expected text, mostly
// in this one page, which SetUp loads afresh for each test. Framed wraps the statements for
// evaluation, and variables declared by one pair stay for the next, so the pairs of a test depend
// on their order. What happens in later tasks is checked in three steps: start it, let the window
// settle, then read what was recorded. Many expected counts come straight from this markup, such
// as six form controls and two paragraphs, so a change here changes them.
constexpr char kPage[] =
    "<!DOCTYPE html><html><head><title>Objects</title></head><body onload=\"window.loadedBy = 'attribute'\">"
    "<div id=main class='box wide' style='color: red; margin-top: 2px'><p id=one>One <b>bold</b></p>"
    "<p id=two title=t>Two</p><!--note--></div>"
    "<form id=f name=f action='send'><input id=t name=t value=v><input id=c type=checkbox checked>"
    "<input id=r1 type=radio name=g checked><input id=r2 type=radio name=g>"
    "<select id=s><option value=1>A<option value=2 selected>B</select><textarea id=ta>text</textarea></form>"
    "<a id=link href='other.html?q=1#h'>link</a><button id=btn onclick=\"window.clicked = (window.clicked || 0) + 1\">b</button>"
    "<table id=tab><tr><td>1</td><td>2</td></tr></table>"
    "<script>var order = []; document.addEventListener('DOMContentLoaded', function () { order.push('ready:' + "
    "document.readyState); }); window.addEventListener('load', function () { order.push('load:' + document.readyState); });"
    "order.push('script:' + document.readyState);</script></body></html>";

class PageObjects : public BrowserTest {
 protected:
  void SetUp() override {
    // The page has to be registered before the navigation that asks for it. Its address also gives
    // the tests their origin and the base for relative links.
    ombrix::host::RegisterMemoryResource(u"memory://objects/page.html", kPage);
    OpenRecorded();
    NavigateAndWait(u"memory://objects/page.html");
  }
  // The completion value of the statements as a browser's String() gives it (a direct eval
  // keeps the page's scope).
  std::u16string Framed(std::u16string_view statements) const override {
    // The statements become a quoted script string, so f('a') is passed on as f(\'a\'). Line
    // breaks are not escaped and would end the literal early, so a case has to stay on one script
    // line.
    std::u16string quoted;
    for (const char16_t ch : statements) {
      // Backslashes are doubled as well, so an escape written in a case, such as \r, reaches eval
      // as an escape and is read there.
      if (ch == u'\\' || ch == u'\'') quoted += u'\\';
      quoted += ch;
    }
    return u"String(eval('" + quoted + u"'))";
  }
};

TEST_F(PageObjects, TheTreeAndItsNodes) {
  // The second case adds numbers, not text: 1 for an element and 3 for a text node make 4. A chain
  // of && yields its last operand when all before it hold, which is how a case can check a
  // condition and still give a name.
  ExpectValues({
      {u"document.nodeType + ' ' + document.nodeName + ' ' + document.documentElement.nodeName", u"9 #document HTML"},
      {u"document.getElementById('main').nodeType + document.getElementById('one').firstChild.nodeType", u"4"},
      {u"document.getElementById('main').lastChild.nodeType + ' ' + document.getElementById('main').lastChild.data", u"8 note"},
      {u"document.getElementById('one') === document.getElementById('one')", u"true"},
      {u"document.getElementById('one').parentNode === document.getElementById('main')", u"true"},
      {u"document.getElementById('one').nextSibling.id + document.getElementById('two').previousSibling.id", u"twoone"},
      {u"document.getElementById('one').ownerDocument === document", u"true"},
      {u"document.body.parentNode === document.documentElement && document.head.nodeName", u"HEAD"},
      {u"document.getElementById('one').textContent", u"One bold"},
      {u"document.doctype.nodeName + ' ' + document.compatMode", u"html CSS1Compat"},
      {u"document.title", u"Objects"},
      {u"document.defaultView === window", u"true"},
      {u"document.getElementById('missing')", u"null"},
  });
}

// The pairs work on one growing tree: d is made detached, appended to main, filled from a fragment
// and later overwritten through innerHTML and textContent. A pair moved or dropped changes the
// results after it.
TEST_F(PageObjects, ChangesToTheTree) {
  // The list kids is live, so its length grows by 1 without being fetched again. Appending the
  // fragment moves its two children and leaves it empty, "2 0". The deep copy has 2 children, the
  // text and the bold element. Positions are bit sums: 4 is following, 2 preceding, and 20 is 16
  // for contained plus 4 for following. Error messages are cut at the first colon, so only the
  // error's name is compared.
  ExpectValues({
      {u"var d = document.createElement('DIV'); d.nodeName + d.parentNode", u"DIVnull"},
      {u"var main = document.getElementById('main'); var kids = main.childNodes; var n = kids.length;"
       u"main.appendChild(d); kids.length - n", u"1"},
      {u"main.lastChild === d && d.parentNode === main", u"true"},
      {u"main.insertBefore(document.createTextNode('t'), main.firstChild); main.firstChild.nodeValue", u"t"},
      {u"main.removeChild(main.firstChild).nodeType + ' ' + main.firstChild.id", u"3 one"},
      {u"var f = document.createDocumentFragment(); f.appendChild(document.createElement('i'));"
       u"f.appendChild(document.createElement('u')); d.appendChild(f); d.childNodes.length + ' ' + f.childNodes.length",
       u"2 0"},
      {u"d.replaceChild(document.createElement('em'), d.firstChild).nodeName + d.firstChild.nodeName", u"IEM"},
      {u"var copy = document.getElementById('one').cloneNode(true); copy.id + copy.parentNode + copy.childNodes.length",
       u"onenull2"},
      {u"document.getElementById('one').cloneNode(false).childNodes.length", u"0"},
      {u"main.contains(d) + ' ' + d.contains(main) + ' ' + main.contains(main)", u"true false true"},
      {u"document.getElementById('one').compareDocumentPosition(document.getElementById('two'))", u"4"},
      {u"document.getElementById('two').compareDocumentPosition(document.getElementById('one'))", u"2"},
      {u"main.compareDocumentPosition(d)", u"20"},
      {u"var e; try { d.appendChild(main); } catch (x) { e = x.message.split(':')[0]; } e", u"HierarchyRequestError"},
      {u"d.innerHTML = '<span>a</span><span>b</span>'; d.childNodes.length + d.innerHTML", u"2<span>a</span><span>b</span>"},
      {u"d.insertAdjacentHTML('beforeend', '<i>c</i>'); d.lastChild.nodeName", u"I"},
      {u"d.textContent = 'plain'; d.childNodes.length + d.innerHTML", u"1plain"},
      {u"d.outerHTML", u"<div>plain</div>"},
  });
}

TEST_F(PageObjects, AttributesAndReflectedProperties) {
  // The three attributes of main are id, class and style, as data-k is gone again by then. "212"
  // is the value 2, the index 1 and 2 options joined as text. The class list goes from a b to a b
  // c, and toggling a leaves b c: length 2, first item b. Checking r2 clears r1 because both radio
  // buttons share the name g. insertRow(-1) appends, so the table goes from 1 row to 2.
  ExpectValues({
      {u"var main = document.getElementById('main'); main.className + '|' + main.getAttribute('class')", u"box wide|box wide"},
      {u"main.className = 'x'; main.getAttribute('class')", u"x"},
      {u"main.setAttribute('data-k', 'v'); main.hasAttribute('data-k') + main.getAttribute('DATA-K')", u"truev"},
      {u"main.removeAttribute('data-k'); main.getAttribute('data-k')", u"null"},
      {u"main.attributes.length + ' ' + main.attributes[0].name + ' ' + main.attributes.id.value", u"3 id main"},
      {u"document.getElementById('link').href", u"memory://objects/other.html?q=1#h"},
      {u"document.getElementById('link').getAttribute('href')", u"other.html?q=1#h"},
      {u"document.getElementById('t').value + document.getElementById('t').type + document.getElementById('t').name", u"vtextt"},
      {u"document.getElementById('c').checked + ' ' + document.getElementById('c').type", u"true checkbox"},
      {u"document.getElementById('r2').checked = true; document.getElementById('r1').checked", u"false"},
      {u"document.getElementById('s').value + document.getElementById('s').selectedIndex + document.getElementById('s').options.length",
       u"212"},
      {u"document.getElementById('s').selectedIndex = 0; document.getElementById('s').value", u"1"},
      {u"document.getElementById('ta').value", u"text"},
      {u"var form = document.forms[0]; form.elements.length + ' ' + form.id + ' ' + document.getElementById('t').form.id",
       u"6 f f"},
      {u"document.getElementById('tab').rows.length + ' ' + document.getElementById('tab').rows[0].cells.length", u"1 2"},
      {u"document.getElementById('tab').insertRow(-1).insertCell(0).nodeName + document.getElementById('tab').rows.length",
       u"TD2"},
      {u"document.getElementById('two').title + document.getElementById('one').tagName", u"tP"},
      {u"var cl = document.getElementById('two').classList; cl.add('a', 'b', 'a'); cl.remove('x'); cl.toggle('c');"
       u"cl.toggle('a'); cl.length + ' ' + cl.item(0) + ' ' + document.getElementById('two').className + ' ' + cl.contains('c')",
       u"2 b b c true"},
      {u"cl === document.getElementById('two').classList && cl.toggle('c', true) && String(cl)", u"b c"},
      {u"var e; try { cl.add('has space'); } catch (x) { e = x.message.split(':')[0]; } e", u"InvalidCharacterError"},
  });
}

TEST_F(PageObjects, ListsAreLiveAndSearchesSeeChanges) {
  // The list ps follows the document from 2 to 3 to 4 paragraphs, while the result of
  // querySelectorAll, taken at 3, stays at 3. The added paragraphs go into body, so the search
  // inside main still finds 2. The comment node counts in childNodes but not in children, hence "2
  // 3". Past the end, item gives null but an index gives undefined.
  ExpectValues({
      {u"var ps = document.getElementsByTagName('p'); ps.length", u"2"},
      {u"document.body.appendChild(document.createElement('p')); ps.length", u"3"},
      {u"ps === document.getElementsByTagName('p')", u"true"},
      {u"var boxes = document.getElementsByClassName('box'); boxes.length + boxes[0].id", u"1main"},
      {u"document.getElementById('main').className = 'other'; boxes.length", u"0"},
      {u"document.getElementsByName('g').length", u"2"},
      {u"document.querySelectorAll('#main p').length + ' ' + document.querySelector('p + p').id", u"2 two"},
      {u"var all = document.querySelectorAll('p'); document.body.appendChild(document.createElement('p'));"
       u"all.length + ' ' + ps.length", u"3 4"},
      {u"document.getElementById('main').children.length + ' ' + document.getElementById('main').childNodes.length", u"2 3"},
      {u"document.getElementById('one').matches('div > p#one') + ' ' + document.getElementById('one').closest('div').id",
       u"true main"},
      {u"var e; try { document.querySelector('p:bogus'); } catch (x) { e = x.name; } e", u"SyntaxError"},
      {u"ps.item(0).id + ' ' + ps.item(99) + ' ' + ps[99]", u"one null undefined"},
      {u"Array.prototype.slice.call(ps, 0, 2).length + ' ' + Object.keys(document.getElementById('main').children).join()",
       u"2 0,1"},
  });
}

// Listeners added by one pair stay on their nodes for the next, so the second dispatch of ev runs
// the first pair's listeners again, and stop is removed once it has been tried.
TEST_F(PageObjects, EventsOfBothModels) {
  // Phases are 1 for capture, 2 at the target and 3 for bubbling. When stop runs, the capture
  // listener and the target's first listener have already run, so only the bubble entry is
  // missing. An attachEvent listener runs with this set to the window and finds its event in
  // window.event, which is null again afterwards. A handler that returns false cancels the event,
  // so dispatchEvent gives false. A listener that throws does not keep the next one from running.
  ExpectValues({
      {u"var seen = []; var main = document.getElementById('main'), one = document.getElementById('one');"
       u"main.addEventListener('x', function (e) { seen.push('capture ' + e.eventPhase); }, true);"
       u"main.addEventListener('x', function (e) { seen.push('bubble ' + e.eventPhase + ' ' + e.target.id); });"
       u"one.addEventListener('x', function (e) { seen.push('target ' + e.eventPhase + ' ' + (this === one)); });"
       u"var ev = document.createEvent('Event'); ev.initEvent('x', true, true); one.dispatchEvent(ev); seen.join()",
       u"capture 1,target 2 true,bubble 3 one"},
      {u"seen = []; var stop = function (e) { e.stopPropagation(); seen.push('stop'); }; one.addEventListener('x', stop);"
       u"one.dispatchEvent(ev); one.removeEventListener('x', stop); seen.join()", u"capture 1,target 2 true,stop"},
      {u"var c = new Event('y', {cancelable: true}); one.addEventListener('y', function (e) { e.preventDefault(); });"
       u"one.dispatchEvent(c) + ' ' + c.defaultPrevented", u"false true"},
      {u"var legacy = []; one.attachEvent('onz', function () { legacy.push(window.event.type + ' ' + (this === window) + ' '"
       u"+ window.event.srcElement.id); }); var z = document.createEvent('HTMLEvents'); z.initEvent('z', true, true);"
       u"one.dispatchEvent(z); legacy.join() + ' ' + window.event", u"z true one null"},
      {u"document.getElementById('btn').click(); document.getElementById('btn').click(); window.clicked", u"2"},
      {u"var n = 0; one.onclick = function () { n++; return false; }; var k = document.createEvent('MouseEvents');"
       u"k.initEvent('click', true, true); one.dispatchEvent(k) + ' ' + n", u"false 1"},
      {u"var cb = document.getElementById('c'); cb.click(); cb.checked", u"false"},
      {u"var once = 0; one.addEventListener('w', function () { once++; }, {once: true}); var w = new Event('w');"
       u"one.dispatchEvent(w); one.dispatchEvent(w); once", u"1"},
      {u"order.join()", u"script:interactive,ready:interactive,load:complete"},
      {u"window.loadedBy + ' ' + document.readyState", u"attribute complete"},
      {u"var thrower = 0; one.addEventListener('v', function () { throw new Error('in listener'); });"
       u"one.addEventListener('v', function () { thrower++; }); one.dispatchEvent(new Event('v')); thrower", u"1"},
  });
}

TEST_F(PageObjects, StyleAndTheBrowserObjects) {
  // Setting a property to an empty string removes its declaration, so margin-top disappears from
  // the style attribute. The opacity .5 reads back as 0.5, and the expected text ends in a space
  // because cssFloat is empty. The last child of body is the page's script element, whose computed
  // display is none. The page's own address has no query, which leaves the space at the end of the
  // location case, while the link has both query and hash.
  ExpectValues({
      {u"var st = document.getElementById('main').style; st.color + '|' + st.marginTop + '|' + st.cssText",
       u"red|2px|color: red; margin-top: 2px;"},
      {u"st.backgroundColor = 'blue'; st.marginTop = ''; document.getElementById('main').getAttribute('style')",
       u"color: red; background-color: blue;"},
      {u"st.opacity = '.5'; st.opacity + ' ' + ('opacity' in st) + ' ' + ('bogus' in st) + ' ' + st.cssFloat", u"0.5 true false "},
      {u"st === document.getElementById('main').style", u"true"},
      {u"getComputedStyle(document.getElementById('one')).display + ' ' + getComputedStyle(document.body.lastChild).display",
       u"block none"},
      {u"getComputedStyle(document.getElementById('main')).getPropertyValue('color')", u"rgb(255, 0, 0)"},
      {u"navigator.userAgent", u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)"},
      {u"navigator.appName + ' ' + navigator.appVersion.split(' ')[0]", u"Microsoft Internet Explorer 4.0"},
      {u"screen.width > 0 && screen.colorDepth", u"24"},
      {u"location.protocol + ' ' + location.host + ' ' + location.pathname + ' ' + location.search", u"memory: objects /page.html "},
      {u"var a = document.getElementById('link'); a.protocol + ' ' + a.pathname + ' ' + a.search + ' ' + a.hash", u"memory: /other.html ?q=1 #h"},
      {u"typeof JSON.stringify + ' ' + JSON.stringify({a: [1, 'b']})", u"function {\"a\":[1,\"b\"]}"},
  });
}

// Requests to another origin fail as network errors (the page here is memory://objects).
TEST_F(PageObjects, RequestsStayWithinTheirOrigin) {
  // The variable e still holds InvalidStateError when the synchronous send is tried, so that case
  // passes only if send throws a new error. The asynchronous request does not throw: send returns
  // with readyState 1 and window.failed unset, and the error event follows in a later task.
  ExpectValues({
      {u"var x = new XMLHttpRequest(); x.readyState + ' ' + x.status + ' ' + XMLHttpRequest.DONE", u"0 0 4"},
      {u"var e; try { x.setRequestHeader('a', 'b'); } catch (f) { e = f.message.split(':')[0]; } e", u"InvalidStateError"},
      {u"var states = []; x.onreadystatechange = function () { states.push(x.readyState); };"
       u"x.open('GET', 'http://127.0.0.1:1/elsewhere', false); states.join()", u"1"},
      {u"try { x.send(); } catch (f) { e = f.message.split(':')[0]; } e + ' ' + x.status", u"NetworkError 0"},
      {u"var y = new XMLHttpRequest(); y.onerror = function () { window.failed = 'error ' + y.status; };"
       u"y.open('POST', 'http://127.0.0.1:1/elsewhere'); y.send('body'); y.readyState + ' ' + window.failed", u"1 undefined"},
  });
  ASSERT_TRUE(window->WaitUntilSettled(std::chrono::seconds(10)));  // the request's task has run
  // A network error leaves the status at 0, although the request counts as finished, in state 4.
  ExpectValues({{u"window.failed + ' ' + y.readyState", u"error 0 4"}});
}

TEST_F(PageObjects, StorageKeepsItemsPerOriginAcrossPages) {
  // Clearing first keeps the lengths and keys independent of items stored earlier. Values are kept
  // as text, so the number 5 comes back as "5", and an item can be reached as a property as well
  // as by getItem. The value of q has quotes and SQL in it and must come back unchanged.
  ExpectValues({
      {u"localStorage.clear(); localStorage.setItem('k', 'v'); localStorage.n = 5;"
       u"localStorage.getItem('n') + ' ' + localStorage.k + ' ' + localStorage.length + ' ' + localStorage.key(0)", u"5 v 2 k"},
      {u"delete localStorage.k; localStorage.getItem('k') + ' ' + ('n' in localStorage) + ' ' + Object.keys(localStorage).join()",
       u"null true n"},
      {u"localStorage.setItem('q', \"it's'); DROP TABLE items; --\"); localStorage.getItem('q')", u"it's'); DROP TABLE items; --"},
      {u"sessionStorage.clear(); sessionStorage.setItem('s', 'x'); sessionStorage.getItem('s') + ' ' + localStorage.getItem('s')",
       u"x null"},
  });
  // The same window loads the page again: script variables are lost, while local and session items
  // must both still be there. The 28 is the length of the whole text in q.
  NavigateAndWait(u"memory://objects/page.html");
  ExpectValues({{u"localStorage.n + ' ' + localStorage.q.length + ' ' + sessionStorage.s", u"5 28 x"}});
}

// A change to the items of an origin reaches that origin's other windows, in other browser
// windows too, but not the window that made it nor another origin; a change that changes
// nothing is not announced. Session items stay within their browser window.
TEST_F(PageObjects, StorageChangesReachTheOriginsOtherWindows) {
  // Each event is recorded as seven fields joined by bars: key, old value, new value, the last
  // part of the address, the area and two flags. Since join writes null as nothing, a new item k
  // with value 1 starts "k||1", and a clear starts with three bars.
  const std::string recorder =
      "<script>window.seen = []; addEventListener('storage', function (e) { seen.push([e.key, e.oldValue,"
      " e.newValue, e.url.split('/').pop(), e.storageArea === localStorage ? 'local' : e.storageArea === sessionStorage"
      " ? 'session' : '?', e.bubbles, e.cancelable].join('|')); });</script>";
  const std::string listener = "<html><body>" + recorder + "</body></html>";
  ombrix::host::RegisterMemoryResource(u"memory://objects/listener.html", listener);
  ombrix::host::RegisterMemoryResource(u"memory://elsewhere/listener.html", listener);
  // The outer page makes the changes and records too, to show that it is not told of them; its
  // frame is another window of the same origin within the same browser window.
  ombrix::host::RegisterMemoryResource(u"memory://objects/framing.html",
                                       "<html><body><iframe src='listener.html'></iframe>" + recorder + "</body></html>");
  NavigateAndWait(u"memory://objects/framing.html");
  const auto other = fixture.Open(u"memory://objects/listener.html");
  const auto elsewhere = fixture.Open(u"memory://elsewhere/listener.html");
  // Of the local calls after the lists are emptied, five change something: k set to 1, k set to 2,
  // k removed, a set and a cleared. The repeated set, the second removal and the clear of an empty
  // store change nothing. The sum is 0 because the events arrive only in later tasks.
  ExpectValues({
      {u"localStorage.clear(); sessionStorage.clear(); seen.length = 0; frames[0].seen.length = 0;"
       u"localStorage.setItem('k', '1'); localStorage.setItem('k', '1'); localStorage.k = '2'; localStorage.removeItem('k');"
       u"localStorage.removeItem('k'); localStorage.clear(); localStorage.setItem('a', 'x'); localStorage.clear();"
       u"sessionStorage.setItem('s', '1'); seen.length + frames[0].seen.length", u"0"},
  });
  // Each browser window has tasks of its own, so all three have to settle before the lists are
  // read; an empty list read too early would prove nothing.
  for (ombrix::host::BrowserWindow* shown : {window.get(), other.get(), elsewhere.get()})
    ASSERT_TRUE(shown->WaitUntilSettled(std::chrono::seconds(10)));
  const std::u16string local = u"k||1|framing.html|local|false|false,k|1|2|framing.html|local|false|false,"
                               u"k|2||framing.html|local|false|false,a||x|framing.html|local|false|false,"
                               u"|||framing.html|local|false|false";
  EXPECT_EQ(Evaluate(u"seen.join()"), u"");
  // The frame shares the browser window's session, so it sees the session item after the five
  // local changes. The other window of the origin gets only the local ones.
  EXPECT_EQ(Evaluate(u"frames[0].seen.join()"), local + u",s||1|framing.html|session|false|false");
  EXPECT_EQ(EvaluateIn(*other, u"seen.join()"), local);
  EXPECT_EQ(EvaluateIn(*elsewhere, u"seen.join()"), u"");
  other->Close();
  elsewhere->Close();
}

// The page's cookies are the loader's: what the server set, scripts read (but HttpOnly ones),
// and what scripts set, the next request sends.
TEST_F(PageObjects, CookiesAreSharedWithTheLoader) {
  // The server sets one cookie that scripts may read and one marked HttpOnly, which
  // document.cookie leaves out but requests still carry.
  fixture.server().ServeText("/cookies/page.html", "text/html", "<html><body>cookies</body></html>", 200,
                             {{"Set-Cookie", "server=1; Path=/"}, {"Set-Cookie", "secret=2; Path=/; HttpOnly"}});
  // Answers with the Cookie header of the request itself, so a script can see what the loader
  // really sent.
  fixture.server().ServeRequestHeader("/cookies/echo", "Cookie");
  NavigateAndWait(ombrix::Utf8ToWide(fixture.server().Url("/cookies/page.html")));
  // The cookies are sorted before comparing, so their order does not matter. The name with a line
  // break in it must not be stored, and it appears neither in document.cookie nor in the header
  // sent. Setting script again with an expiry date in the past deletes it.
  ExpectValues({
      {u"document.cookie", u"server=1"},
      {u"document.cookie = 'script=3'; document.cookie = 'bad\\r\\n=4'; document.cookie.split('; ').sort().join()",
       u"script=3,server=1"},
      {u"var x = new XMLHttpRequest(); x.open('GET', '/cookies/echo', false); x.send(); x.responseText.split('; ').sort().join()",
       u"script=3,secret=2,server=1"},
      {u"document.cookie = 'script=; expires=Thu, 01 Jan 1970 00:00:00 GMT'; document.cookie", u"server=1"},
  });
}

TEST_F(PageObjects, MessagesArriveInATaskOfTheirOwn) {
  // The data is copied when it is posted, so the 2 pushed afterwards does not show up in the
  // message received. The message addressed to another origin is dropped without an error, while
  // the one posted without a target is delivered. No message has arrived by the end of the
  // statements, hence 0.
  ExpectValues({
      {u"window.got = []; addEventListener('message', function (e) { got.push(JSON.stringify(e.data) + ' ' + e.origin + ' '"
       u"+ (e.source === window)); }); var sent = {a: [1, 'b']}; postMessage(sent, '*'); postMessage('second');"
       u"postMessage('elsewhere', 'http://other.example'); sent.a.push(2); got.length", u"0"},
  });
  ASSERT_TRUE(window->WaitUntilSettled(std::chrono::seconds(10)));
  // A function cannot be copied, so postMessage throws at the call and no task is involved.
  ExpectValues({
      {u"got.join()", u"{\"a\":[1,\"b\"]} memory://objects true,\"second\" memory://objects true"},
      {u"var e; try { postMessage(function () {}); } catch (x) { e = x.message.split(':')[0]; } e", u"DataCloneError"},
  });
}

TEST_F(PageObjects, ScriptsInsertedByScriptsRunInOrder) {
  // The padding makes this script far larger than quick.js. Scripts run as soon as they arrived
  // could then come in the wrong order, which the list in ran would show.
  ombrix::host::RegisterMemoryResource(u"memory://objects/slow.js", std::string(200000, ' ') + "ran.push('slow');",
                                       "application/javascript");
  ombrix::host::RegisterMemoryResource(u"memory://objects/quick.js", "ran.push('quick');", "application/javascript");
  // An inline script runs during the append itself, and the same element does not run again when
  // it is removed and inserted once more. The three with a src only start loading here, so ran
  // still holds just the inline entry. There is no missing.js, so that element should get an error
  // event.
  ExpectValues({
      {u"window.ran = []; var s = document.createElement('script'); s.text = 'ran.push(\"inline\")';"
       u"document.head.appendChild(s); ran.join()", u"inline"},
      {u"document.head.appendChild(s); document.head.removeChild(s); document.head.appendChild(s); ran.length", u"1"},
      {u"['slow', 'quick', 'missing'].forEach(function (name) { var e = document.createElement('script');"
       u"e.src = name + '.js'; e.onload = function () { ran.push('load ' + name); };"
       u"e.addEventListener('error', function () { ran.push('error ' + name); }); document.body.appendChild(e); });"
       u"ran.join()", u"inline"},
  });
  ASSERT_TRUE(window->WaitUntilSettled(std::chrono::seconds(10)));
  // The scripts ran in the order of insertion, with the load event of one coming before the next
  // script runs, and the failed one reports in its turn.
  ExpectValues({{u"ran.join()", u"inline,slow,load slow,quick,load quick,error missing"}});
}

}  // namespace
