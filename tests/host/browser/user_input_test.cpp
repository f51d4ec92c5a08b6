// The user's mouse and keys at the document view reach the page as DOM events, at the element
// the layout puts under the mouse, with the page's own actions (focus, typing into a field,
// toggling a checkbox, following a link) unless a listener cancels them. Each step is input
// as the platform delivers it and the events the page recorded for it, in order.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using namespace std::chrono_literals;
using ombrix::WideToUtf8;

// Injects mouse and key input at the document view and compares the events that this page logs for
// it. The page's record function listens on the document in the capture phase, so it also sees
// focus and blur, which do not bubble, and logs an event before the element's own handler can
// cancel it. EventsOf clears the log, delivers a step's input and reads the log back. The steps of
// a test share one page, so focus, field values and the mouse position carry over from each step
// to the next, and their order matters.
constexpr char kPage[] =
    "<html><body style='margin: 0'>"
    "<div id=box style='width: 200px; height: 50px'><span id=inner>inner text</span></div>"
    "<input id=field value=ab style='display: block; width: 200px; height: 24px'>"
    "<input id=guarded value=g onkeypress='return event.keyCode != 113' style='display: block; width: 200px; height: 24px'>"
    "<input id=check type=checkbox style='display: block; width: 20px; height: 20px'>"
    "<input id=locked type=checkbox onclick='return false' style='display: block; width: 20px; height: 20px'>"
    "<a id=stay href='next.html' onclick='event.preventDefault()' style='display: block; width: 200px; height: 30px'>stay</a>"
    "<a id=go href='next.html' style='display: block; width: 200px; height: 30px'><b id=bold>go</b></a>"
    "<form id=search action='next.html' onsubmit='return byId(\"query\").value != \"stop\"'>"
    "<input id=query name=q style='display: block; width: 200px; height: 24px'>"
    "<button id=send name=by value=button style='display: block; width: 200px; height: 24px'><b id=label>send</b></button>"
    "</form>"
    "<script>var log = []; function byId(id) { return document.getElementById(id); }"
    "function who(n) { return n ? (n.id || n.nodeName) : 'null'; }"
    "function record(e) { var t = e.target, s = e.type + ':' + who(t);"
    "  if (/^(mouse(down|up)|click|dblclick|contextmenu)$/.test(e.type)) { var r = t.getBoundingClientRect();"
    "    s += ':' + e.button + '/' + e.which + '/' + e.detail + '@' + Math.round(e.clientX - r.left) + ','"
    "      + Math.round(e.clientY - r.top); }"
    "  if (/^mouse|click$/.test(e.type) && (e.pageX != e.clientX || e.pageY != e.clientY || e.x != e.clientX"
    "      || e.screenY < e.clientY)) s += '!coordinates';"
    "  if (e.type == 'mouseover' || e.type == 'mouseout') s += '<' + who(e.relatedTarget);"
    "  if (/^key/.test(e.type)) s += ':' + e.keyCode + '/' + e.charCode + '/' + e.key + (e.shiftKey ? '+shift' : '');"
    "  if (e.type == 'input' || e.type == 'change') s += '=' + (t.type == 'checkbox' ? t.checked : t.value);"
    "  if (e.type == 'submit') s += '=' + byId('query').value;"
    "  if (window.event !== e || e.srcElement !== t || !e.isTrusted) s += '!legacy';"
    "  log.push(s); }"
    "['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu', 'mouseover', 'mouseout', 'keydown', 'keypress',"
    " 'keyup', 'input', 'change', 'focus', 'blur', 'submit'].forEach(function (type) { document.addEventListener(type, record, true); });"
    "</script></body></html>";

// One piece of input at an element of the page (at an offset into its box), or a key.
struct Input {
  // Deliver picks the kind of input by text first, then by this message; what is neither text nor
  // a key up or down is sent as mouse input.
  UINT message;
  // The id of an element in the page. Mouse input must set it, because PointIn makes a std::string
  // of it; keys and text leave it null.
  const char* element = nullptr;
  // Counted from the top left corner of the element's box. The page logs mouse positions from the
  // target's corner too, so {3, 4} on inner comes back as @3,4.
  POINT offset{5, 5};
  WORD key = 0;
  const char16_t* text = nullptr;  // typed as key presses
};

// A key pressed and released, or with Shift held.
std::vector<Input> Press(WORD key) { return {{.message = WM_KEYDOWN, .key = key}, {.message = WM_KEYUP, .key = key}}; }
std::vector<Input> PressShifted(WORD key) {
  std::vector<Input> keys = Press(key);
  keys.insert(keys.begin(), {.message = WM_KEYDOWN, .key = VK_SHIFT});
  // Shift has to be up again before EventsOf sends its F12 release. With Shift held the page would
  // log F12+shift, and the wait for a log ending in :123/0/F12 would run to its deadline.
  keys.push_back({.message = WM_KEYUP, .key = VK_SHIFT});
  return keys;
}
// Press and release are separate inputs at the same point, the press first; callers also take them
// singly as [0] and [1].
std::vector<Input> ClickOn(const char* element) { return {{WM_LBUTTONDOWN, element}, {WM_LBUTTONUP, element}}; }
std::vector<Input> Typed(const char16_t* text) { return {{.message = WM_CHAR, .text = text}}; }
std::vector<Input> Joined(std::initializer_list<std::vector<Input>> parts) {
  std::vector<Input> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// One row of a table for ExpectSteps. The expected events are the complete record in order, so an
// extra event fails the step just as a missing one does.
struct Step {
  const char* what;
  std::vector<Input> input;
  const char* events;  // the page's record, joined with spaces
};

class UserInput : public ombrix::test::BrowserTest {
 protected:
  void SetUp() override {
    // Both pages are registered before the navigation, since links and the form on the first page
    // lead to next.html.
    ombrix::host::RegisterMemoryResource(u"memory://input/page.html", kPage);
    ombrix::host::RegisterMemoryResource(u"memory://input/next.html", "<html><body>next</body></html>");
    OpenRecorded();
    NavigateAndWait(u"memory://input/page.html");
    // Keys go to the view, as after a person clicked into the page.
    ASSERT_TRUE(window->Run([this] { SetFocus(window->documentView()); }));
  }

  // Asks the page for the box each time, so the point follows the current layout. A corner of
  // "0,50" with the offset {5, 5} gives {5, 55}.
  POINT PointIn(const char* element, POINT offset) {
    const std::string id(element);
    const std::u16string corner = Evaluate(
        u"(function () { var r = document.getElementById('" + ombrix::Utf8ToWide(id) +
        u"').getBoundingClientRect(); return Math.round(r.left) + ',' + Math.round(r.top); })()");
    const std::size_t comma = corner.find(u',');
    EXPECT_NE(comma, std::u16string::npos) << id << " has a box";
    // The check above has already failed the test; returning the bare offset avoids parsing a text
    // that holds no coordinates.
    if (comma == std::u16string::npos) return offset;
    return {std::stoi(WideToUtf8(corner.substr(0, comma))) + offset.x, std::stoi(WideToUtf8(corner.substr(comma + 1))) + offset.y};
  }

  void Deliver(const Input& input) {
    HWND view = window->documentView();
    // Text comes first because a WM_CHAR input names no element and would otherwise end in the
    // mouse branch with a null id. One typed character becomes a key down, a key press and a key
    // up, with Shift around it where the character needs it, as the expected records for "xY"
    // show.
    if (input.text) {
      ombrix::user::InjectText(view, input.text);
    } else if (input.message == WM_KEYDOWN || input.message == WM_KEYUP) {
      ombrix::user::InjectKey(view, input.key, input.message == WM_KEYDOWN);
    } else {
      ombrix::user::InjectMouse(view, input.message, PointIn(input.element, input.offset));
    }
  }

  // The page's record of a step's input: the input goes first, then the release of a key that
  // the page records last, and the record is read once that release is in it.
  std::string EventsOf(const std::vector<Input>& inputs) {
    // Empties the array in place, so the record function goes on filling the same log and the step
    // sees only its own events.
    Evaluate(u"log.length = 0");
    for (const Input& input : inputs) Deliver(input);
    // Only a release is sent, so the marker adds exactly one keyup entry. It goes to whatever has
    // the focus by then, which is why the wait looks at the end of the entry and not at its
    // target.
    ombrix::user::InjectKey(window->documentView(), VK_F12, false);
    std::u16string events;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The page handles the input in its own time, so the log is read again every 10 ms. The 20
    // second limit turns a lost event into a failure instead of a hang.
    while (!(events = Evaluate(u"log.join(' ')")).ends_with(u":123/0/F12") && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    const std::size_t marker = events.rfind(u"keyup:");
    EXPECT_TRUE(events.ends_with(u":123/0/F12") && marker != std::u16string::npos) << WideToUtf8(events);
    // Cuts the marker and the space before it. "focus:field keyup:field:123/0/F12" leaves
    // "focus:field"; a marker at position 0 means the step caused no events, and the result is
    // empty.
    return WideToUtf8(marker == std::u16string::npos ? events : events.substr(0, marker == 0 ? 0 : marker - 1));
  }

  void ExpectSteps(const std::vector<Step>& steps) {
    for (const Step& step : steps) EXPECT_EQ(EventsOf(step.input), step.events) << step.what;
  }
  // The page's value after a step's input, once the marker key's release is recorded.
  std::u16string ValueAfter(const std::vector<Input>& inputs, const char16_t* script) {
    // Called for its wait: once the marker is in the log, the input before it has been handled and
    // the script reads the final value. The record itself is not used.
    EventsOf(inputs);
    return Evaluate(script);
  }
  void WaitForPath(const std::u16string& path) {
    std::u16string now;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // A submitted form replaces the page some time after the input, so the address is polled. The
    // query is part of the comparison because it shows what the form sent.
    while ((now = Evaluate(u"location.pathname + location.search")) != path && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    EXPECT_EQ(now, path);
  }
};

// Mouse entries read button/which/detail@x,y, so 0/1/2 is the left button in the second click of a
// pair. WM_LBUTTONDBLCLK takes the place of the second press and must still give a mousedown. In
// the last step the press is on inner and the release on box, which contains it, so the click goes
// to box. Presses on another element give no mouseover here; the steps with WM_MOUSEMOVE do.
TEST_F(UserInput, MouseEventsGoToTheElementUnderTheMouse) {
  ExpectSteps({
      {"moving onto an element",
       {{WM_MOUSEMOVE, "inner"}},
       "mouseover:inner<null"},
      {"a press and its release on one element click it",
       {{WM_LBUTTONDOWN, "inner", {3, 4}}, {WM_LBUTTONUP, "inner", {3, 4}}},
       "mousedown:inner:0/1/1@3,4 mouseup:inner:0/1/1@3,4 click:inner:0/1/1@3,4"},
      {"moving to another element goes out of one and over the other",
       {{WM_MOUSEMOVE, "box", {190, 40}}},
       "mouseout:inner<box mouseover:box<inner"},
      {"a double click is two clicks and a dblclick",
       {{WM_LBUTTONDOWN, "box", {150, 30}}, {WM_LBUTTONUP, "box", {150, 30}}, {WM_LBUTTONDBLCLK, "box", {150, 30}},
        {WM_LBUTTONUP, "box", {150, 30}}},
       "mousedown:box:0/1/1@150,30 mouseup:box:0/1/1@150,30 click:box:0/1/1@150,30 mousedown:box:0/1/2@150,30 "
       "mouseup:box:0/1/2@150,30 click:box:0/1/2@150,30 dblclick:box:0/1/2@150,30"},
      {"the right button opens the context menu and clicks nothing",
       {{WM_RBUTTONDOWN, "box", {150, 30}}, {WM_RBUTTONUP, "box", {150, 30}}},
       "mousedown:box:2/3/1@150,30 mouseup:box:2/3/1@150,30 contextmenu:box:2/3/1@150,30"},
      {"a press and a release on different elements click where they meet",
       {{WM_LBUTTONDOWN, "inner", {3, 4}}, {WM_LBUTTONUP, "box", {150, 30}}},
       "mousedown:inner:0/1/1@3,4 mouseup:box:0/1/1@150,30 click:box:0/1/1@150,30"},
  });
}

// The numbers of a key entry are keyCode/charCode: x is 88/0 on keydown, for the key, and 120/120
// on keypress, for the character. Enter reports the change, so the later blur of the same field
// must not report it again. In guarded the handler refuses keyCode 113, the q, so no input event
// follows that keypress, while r arrives and the value becomes gr.
TEST_F(UserInput, KeysEditTheFocusedFieldUnlessCancelled) {
  ExpectSteps({
      {"a press on a field focuses it",
       {{WM_LBUTTONDOWN, "field"}, {WM_LBUTTONUP, "field"}},
       "mousedown:field:0/1/1@5,5 focus:field mouseup:field:0/1/1@5,5 click:field:0/1/1@5,5"},
      {"typing adds to its value",
       {{.message = WM_CHAR, .text = u"xY"}},
       "keydown:field:88/0/x keypress:field:120/120/x input:field=abx keyup:field:88/0/x "
       "keydown:field:16/0/Shift+shift keydown:field:89/0/Y+shift keypress:field:89/89/Y+shift input:field=abxY "
       "keyup:field:89/0/Y+shift keyup:field:16/0/Shift"},
      {"Backspace takes the last character away",
       {{.message = WM_KEYDOWN, .key = VK_BACK}, {.message = WM_KEYUP, .key = VK_BACK}},
       "keydown:field:8/0/Backspace input:field=abx keyup:field:8/0/Backspace"},
      {"Enter tells of the change",
       {{.message = WM_KEYDOWN, .key = VK_RETURN}, {.message = WM_KEYUP, .key = VK_RETURN}},
       "keydown:field:13/0/Enter change:field=abx keypress:field:13/13/Enter keyup:field:13/0/Enter"},
      {"a press elsewhere takes the focus away, with no change left to tell",
       {{WM_LBUTTONDOWN, "box", {150, 30}}, {WM_LBUTTONUP, "box", {150, 30}}},
       "mousedown:box:0/1/1@150,30 blur:field mouseup:box:0/1/1@150,30 click:box:0/1/1@150,30"},
      {"keys without a focused element go to the body",
       {{.message = WM_KEYDOWN, .key = 'A'}, {.message = WM_KEYUP, .key = 'A'}},
       "keydown:BODY:65/0/a keypress:BODY:97/97/a keyup:BODY:65/0/a"},
      {"a cancelled key press types nothing; leaving tells of what was typed",
       {{WM_LBUTTONDOWN, "guarded"}, {WM_LBUTTONUP, "guarded"}, {.message = WM_CHAR, .text = u"qr"},
        {WM_LBUTTONDOWN, "box", {150, 30}}},
       "mousedown:guarded:0/1/1@5,5 focus:guarded mouseup:guarded:0/1/1@5,5 click:guarded:0/1/1@5,5 "
       "keydown:guarded:81/0/q keypress:guarded:113/113/q keyup:guarded:81/0/q "
       "keydown:guarded:82/0/r keypress:guarded:114/114/r input:guarded=gr keyup:guarded:82/0/r "
       "mousedown:box:0/1/1@150,30 change:guarded=gr blur:guarded"},
  });
  // The last step pressed on box, which takes no focus, so the body is the active element again.
  EXPECT_EQ(Evaluate(u"byId('field').value + ' ' + byId('guarded').value + ' ' + document.activeElement.nodeName"),
            u"abx gr BODY");
}

// Focus moves on the press, so a cancelled click still takes the focus along. What cancelling
// prevents is the action after the click: locked gives no change event, and stay does not leave
// the page. The cancelled clicks are in the record all the same, as it is written before their
// handlers run.
TEST_F(UserInput, ClicksDoWhatTheyDoUnlessCancelled) {
  ExpectSteps({
      {"a click checks a checkbox",
       {{WM_LBUTTONDOWN, "check", {2, 2}}, {WM_LBUTTONUP, "check", {2, 2}}},
       "mousedown:check:0/1/1@2,2 focus:check mouseup:check:0/1/1@2,2 click:check:0/1/1@2,2 change:check=true"},
      {"a cancelled click leaves it",
       {{WM_LBUTTONDOWN, "locked", {2, 2}}, {WM_LBUTTONUP, "locked", {2, 2}}},
       "mousedown:locked:0/1/1@2,2 blur:check focus:locked mouseup:locked:0/1/1@2,2 click:locked:0/1/1@2,2"},
      {"a cancelled click on a link stays on the page",
       {{WM_LBUTTONDOWN, "stay"}, {WM_LBUTTONUP, "stay"}},
       "mousedown:stay:0/1/1@5,5 blur:locked focus:stay mouseup:stay:0/1/1@5,5 click:stay:0/1/1@5,5"},
  });
  // Waits before reading the address, so that a navigation started by the click on stay would show
  // in it.
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(Evaluate(u"byId('check').checked + ' ' + byId('locked').checked + ' ' + location.pathname"), u"true false /page.html");
  // bold lies inside the link go, so this click has to find the link among the ancestors of its
  // target. Deliver is used directly because the navigation replaces the page that holds the log
  // EventsOf reads.
  Deliver({WM_LBUTTONDOWN, "bold", {2, 2}});
  Deliver({WM_LBUTTONUP, "bold", {2, 2}});
  std::u16string path;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while ((path = Evaluate(u"location.pathname")) != u"/next.html" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(path, u"/next.html") << "a click in a link follows it";
}

// The keys a person edits a field with work at the caret; what is left is the field's value,
// read after each step.
TEST_F(UserInput, KeysEditAtTheCaretAndShiftSelects) {
  struct Edit {
    const char* what;
    std::vector<Input> input;
    const char16_t* value;
  };
  // The edits continue from one another, starting from "ab". After "abc" the caret is at 3; Left,
  // Left, Right put it at 2, and x gives "abxc". Home and < give "<abxc" with the caret at 1,
  // where Delete takes a; Right and Backspace then take b, leaving "<xc". Shift+End selects "xc"
  // and ! replaces it. In the last row Shift is released between the two Left presses, and the
  // selection must still grow to both characters.
  const std::vector<Edit> edits = {
      {"a click puts the caret after the text", Joined({ClickOn("field"), Typed(u"c")}), u"abc"},
      {"Left and Right move it", Joined({Press(VK_LEFT), Press(VK_LEFT), Press(VK_RIGHT), Typed(u"x")}), u"abxc"},
      {"Home goes to the start", Joined({Press(VK_HOME), Typed(u"<")}), u"<abxc"},
      {"Delete takes the character after the caret", Press(VK_DELETE), u"<bxc"},
      {"Backspace the one before", Joined({Press(VK_RIGHT), Press(VK_BACK)}), u"<xc"},
      {"Shift with End selects to the end; typing replaces it", Joined({PressShifted(VK_END), Typed(u"!")}), u"<!"},
      {"Shift with Left selects back; Backspace takes the selection",
       Joined({PressShifted(VK_LEFT), PressShifted(VK_LEFT), Press(VK_BACK)}), u""},
  };
  for (const Edit& edit : edits) EXPECT_EQ(ValueAfter(edit.input, u"byId('field').value"), edit.value) << edit.what;
}

// A Tab's keydown goes to the element being left and its keyup to the one reached, since the focus
// moves in between. The change is told before the blur, and only where the value differs: leaving
// guarded untouched gives none. Shift+Tab from field wraps to send, and the first of the six Tabs
// wraps forward to field again; the other five reach guarded, check, locked, stay and go.
TEST_F(UserInput, TabWalksTheFieldsAndLinksInDocumentOrder) {
  ExpectSteps({
      {"Tab from nothing focused goes to the first field, selecting its text",
       Press(VK_TAB),
       "keydown:BODY:9/0/Tab focus:field keyup:field:9/0/Tab"},
      {"typing replaces what Tab selected",
       Typed(u"z"),
       "keydown:field:90/0/z keypress:field:122/122/z input:field=z keyup:field:90/0/z"},
      {"Tab again tells of the change and goes on",
       Press(VK_TAB),
       "keydown:field:9/0/Tab change:field=z blur:field focus:guarded keyup:guarded:9/0/Tab"},
      {"Shift+Tab goes back",
       PressShifted(VK_TAB),
       "keydown:guarded:16/0/Shift+shift keydown:guarded:9/0/Tab+shift blur:guarded focus:field "
       "keyup:field:9/0/Tab+shift keyup:field:16/0/Shift"},
      {"Shift+Tab from the first wraps to the last",
       PressShifted(VK_TAB),
       "keydown:field:16/0/Shift+shift keydown:field:9/0/Tab+shift blur:field focus:send "
       "keyup:send:9/0/Tab+shift keyup:send:16/0/Shift"},
      {"links and checkboxes are on the walk",
       Joined({Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB), Press(VK_TAB)}),
       "keydown:send:9/0/Tab blur:send focus:field keyup:field:9/0/Tab keydown:field:9/0/Tab blur:field focus:guarded "
       "keyup:guarded:9/0/Tab keydown:guarded:9/0/Tab blur:guarded focus:check keyup:check:9/0/Tab "
       "keydown:check:9/0/Tab blur:check focus:locked keyup:locked:9/0/Tab keydown:locked:9/0/Tab blur:locked "
       "focus:stay keyup:stay:9/0/Tab keydown:stay:9/0/Tab blur:stay focus:go keyup:go:9/0/Tab"},
  });
}

// Enter acts through the form's button: the record has a click on send, with detail 0 as no mouse
// made it, before the submit. Its position is counted from the button's corner like the others, so
// a click at 0,0 gives -242 for a button whose top is at 242. The form's onsubmit refuses the
// value "stop", after the submit was logged.
TEST_F(UserInput, EnterInAFieldSendsItsFormUnlessTheSubmitIsCancelled) {
  ExpectSteps({
      {"Enter clicks the form's button, which submits; a cancelling listener keeps the page",
       Joined({ClickOn("query"), Typed(u"stop"), Press(VK_RETURN)}),
       "mousedown:query:0/1/1@5,5 focus:query mouseup:query:0/1/1@5,5 click:query:0/1/1@5,5 "
       "keydown:query:83/0/s keypress:query:115/115/s input:query=s keyup:query:83/0/s "
       "keydown:query:84/0/t keypress:query:116/116/t input:query=st keyup:query:84/0/t "
       "keydown:query:79/0/o keypress:query:111/111/o input:query=sto keyup:query:79/0/o "
       "keydown:query:80/0/p keypress:query:112/112/p input:query=stop keyup:query:80/0/p "
       "keydown:query:13/0/Enter change:query=stop keypress:query:13/13/Enter click:send:0/1/0@0,-242 submit:search=stop "
       "keyup:query:13/0/Enter"},
  });
  ASSERT_TRUE(window->WaitUntilSettled());
  EXPECT_EQ(Evaluate(u"location.pathname"), u"/page.html");
  // Continues with the field as the cancelled submit left it: Backspace makes "stop" into "sto",
  // and "p it" makes it "stop it", which onsubmit lets through. The inputs go through Deliver
  // because the Enter leaves the page and its log.
  Deliver({WM_KEYDOWN, nullptr, {}, VK_BACK});
  Deliver({.message = WM_CHAR, .text = u"p it"});
  Deliver({WM_KEYDOWN, nullptr, {}, VK_RETURN});
  // The space is sent as +, and by=button is there because Enter went through the button, whose
  // name and value join the fields.
  WaitForPath(u"/next.html?q=stop+it&by=button");
}

TEST_F(UserInput, AClickOnASubmitButtonSendsTheFormWithTheButtonsValue) {
  Deliver(ClickOn("query")[0]);
  Deliver(ClickOn("query")[1]);
  Deliver({.message = WM_CHAR, .text = u"a&b"});
  // label is the b element inside the button, so the click has to reach the button from its child.
  Deliver({WM_LBUTTONDOWN, "label", {2, 2}});
  Deliver({WM_LBUTTONUP, "label", {2, 2}});
  // The typed & arrives as %26; unescaped it would end the value of q and begin another field.
  WaitForPath(u"/next.html?q=a%26b&by=button");
}

}  // namespace

