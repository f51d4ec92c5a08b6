// The state of form controls, kept apart from their default attributes as browsers keep it:
// each case is evaluated in the page after the ones before it, with the text chromium gives.
#include <string>

#include "host/net/resource_loader.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::test::BrowserTest;

// Every control starts with a state that differs from what the cases set: in s the option at index
// 1 is the default, in m only m1 is selected, and c and r1 are checked while c2 and r2 are not.
// The options of s have values but no ids, so the :checked case names one of them by its value.
constexpr char kPage[] =
    "<!DOCTYPE html><html><body><form id=f><input id=t name=t value=v>"
    "<input id=c type=checkbox checked><input id=c2 type=checkbox>"
    "<input id=r1 type=radio name=g checked><input id=r2 type=radio name=g>"
    "<select id=s><option value=1>A<option value=2 selected>B<option value=3>C</select>"
    "<select id=m multiple><option id=m1 selected>x<option id=m2>y</select>"
    "<textarea id=ta>text</textarea><input id=h type=hidden value=hv><input id=rb type=reset></form>"
    "<script>function $(id) { return document.getElementById(id); }</script></body></html>";

class FormState : public BrowserTest {
 protected:
  // The page has to be registered under its address before the navigation asks for it. As this
  // runs before each test, both tests begin with a freshly loaded form, and what one changes does
  // not reach the other.
  void SetUp() override {
    ombrix::host::RegisterMemoryResource(u"memory://forms/state.html", kPage);
    OpenRecorded();
    NavigateAndWait(u"memory://forms/state.html");
  }
  // A case is a run of statements, not one expression, so it goes through eval, which gives the
  // value of the last statement; String then turns a boolean or number into text that can be
  // compared. Later cases read variables that earlier ones declared with var, such as resets.
  std::u16string Framed(std::u16string_view statements) const override {
    return u"String(eval(" + Quoted(statements) + u"))";
  }
  // Makes a JavaScript string literal of the statements: $('t') becomes '$(\'t\')'. Backslashes
  // are escaped as well, or one already in the text would join with the character after it. Line
  // breaks are copied as they are, so a case must not contain one.
  static std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted = u"'";
    for (const char16_t ch : text) {
      if (ch == u'\\' || ch == u'\'') quoted += u'\\';
      quoted += ch;
    }
    return quoted + u"'";
  }
};

// The cases build on each other, so their order matters. Setting s to '3' selects index 2, and
// deselecting that option makes the single select fall back to index 0; s is then set to '3'
// again, which is why the :checked list has 3 in it. The list lacks c, because setting its checked
// attribute again does not undo the script's checked = false.
TEST_F(FormState, CurrentStateIsKeptApartFromTheDefaults) {
  ExpectValues({
      {u"$('t').value = 'typed'; [$('t').value, $('t').defaultValue, $('t').getAttribute('value')].join()", u"typed,v,v"},
      {u"$('t').outerHTML", u"<input id=\"t\" name=\"t\" value=\"v\">"},
      {u"$('t').setAttribute('value', 'w'); $('t').value + ',' + $('t').defaultValue", u"typed,w"},
      {u"$('c').checked = false; [$('c').checked, $('c').defaultChecked, $('c').hasAttribute('checked')].join()",
       u"false,true,true"},
      {u"$('c').setAttribute('checked', ''); $('c').checked", u"false"},
      {u"$('c2').click(); [$('c2').checked, $('c2').defaultChecked, $('c2').outerHTML].join()",
       u"true,false,<input id=\"c2\" type=\"checkbox\">"},
      {u"$('r2').checked = true; [$('r1').checked, $('r1').defaultChecked, $('r1').hasAttribute('checked')].join()",
       u"false,true,true"},
      {u"$('s').value = '3'; [$('s').selectedIndex, $('s').options[1].selected, $('s').options[1].defaultSelected].join()",
       u"2,false,true"},
      {u"$('s').options[2].selected = false; $('s').selectedIndex + ',' + $('s').options[0].selected", u"0,true"},
      {u"$('s').value = '3'; $('m2').selected = true; [$('m1').selected, $('m2').selected, $('m2').defaultSelected].join()", u"true,true,false"},
      {u"$('ta').value = 'new'; [$('ta').value, $('ta').defaultValue, $('ta').outerHTML].join()",
       u"new,text,<textarea id=\"ta\">text</textarea>"},
      {u"$('ta').defaultValue = 'other'; $('ta').value + ',' + $('ta').textContent", u"new,other"},
      {u"var ids = []; document.querySelectorAll(':checked').forEach(function (e) { ids.push(e.id || e.value); }); ids.join()",
       u"c2,r2,3,m1,m2"},
      {u"$('h').value = 'hv2'; $('h').getAttribute('value')", u"hv2"},
      {u"$('t').cloneNode(false).value + ',' + $('c2').cloneNode(false).checked", u"typed,true"},
  });
}

// The listener counts the event before it decides on cancelling, so a cancelled reset is counted
// too: 1 after the kept one, 2 after the real one, 3 after the click on rb. A reset also ties the
// controls to their attributes again, which is why a new value attribute shows at once as x.
// Returning false from onreset cancels just as preventDefault does.
TEST_F(FormState, ResetGoesBackToTheDefaultsUnlessCancelled) {
  ExpectValues({
      {u"var resets = []; $('f').addEventListener('reset', function (e) {"
       u"  resets.push(e.bubbles + ' ' + e.cancelable); if (window.keep) e.preventDefault(); });"
       u"$('t').value = 'typed'; $('c').checked = false; $('c2').checked = true; $('r2').checked = true;"
       u"$('s').selectedIndex = 0; $('m2').selected = true; $('ta').value = 'new'; resets.length",
       u"0"},
      {u"window.keep = true; $('f').reset(); resets.length + ' ' + $('t').value", u"1 typed"},
      {u"window.keep = false; $('f').reset(); [resets.join(';'), $('t').value, $('c').checked, $('c2').checked,"
       u"$('r1').checked, $('r2').checked, $('s').selectedIndex, $('m2').selected, $('ta').value].join()",
       u"true true;true true,v,true,false,true,false,1,false,text"},
      {u"$('t').setAttribute('value', 'x'); $('c').removeAttribute('checked'); $('t').value + ',' + $('c').checked",
       u"x,false"},
      {u"$('t').value = 'again'; $('rb').click(); resets.length + ',' + $('t').value", u"3,x"},
      {u"$('s').value = 'none'; $('s').selectedIndex + '|' + $('s').value + '|'", u"-1||"},
      {u"$('f').onreset = function () { return false; }; $('t').value = 'stays'; $('f').reset(); $('t').value", u"stays"},
  });
}

}  // namespace
