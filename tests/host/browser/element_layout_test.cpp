// Layout values in the object model: element boxes as the document view lays the page out,
// read by scripts through offset*, client*, getBoundingClientRect and scrollTop, and read again
// after a script changed the page.
#include <gtest/gtest.h>

#include "platform/base/text_conversion.h"
#include "platform/user/window_position.h"
#include "tests/host/browser/browser_test_support.h"

namespace ombrix::test {
namespace {

class ElementLayoutTest : public BrowserTest {};

TEST_F(ElementLayoutTest, ScriptsReadTheBoxesTheirStyleGives) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("render_boxes.html"));
  // The second block: 80 x 30 content, a 5 pixel border, below the 50 pixel high first one.
  struct Case {
    const char16_t* expression;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"block.offsetWidth", u"90"},
      {u"block.offsetHeight", u"40"},
      {u"block.offsetTop", u"50"},
      {u"block.offsetLeft", u"0"},
      {u"block.clientWidth", u"80"},
      {u"block.clientHeight", u"30"},
      {u"block.getBoundingClientRect().top", u"50"},
      {u"block.getBoundingClientRect().bottom", u"90"},
      {u"block.getBoundingClientRect().right", u"90"},
      {u"first.offsetWidth", u"100"},
      {u"first.offsetHeight", u"50"},
      {u"cell.offsetWidth", u"40"},
      {u"String(cell.offsetTop >= 90)", u"true"},
      {u"document.body.scrollTop", u"0"},
      {u"document.createElement('div').offsetWidth", u"0"},
  };
  Evaluate(u"var first = document.getElementsByTagName('div')[0], block = document.getElementsByTagName('div')[1],"
           u" cell = document.getElementsByTagName('td')[1]; 0");
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << ombrix::WideToUtf8(c.expression);
  RECT view{};
  GetClientRect(window->documentView(), &view);
  EXPECT_EQ(Evaluate(u"document.documentElement.clientWidth"), ombrix::Utf8ToWide(std::to_string(view.right))) << "the view's width";
}

TEST_F(ElementLayoutTest, AChangeMadeByAScriptIsLaidOutBeforeItIsRead) {
  OpenRecorded();
  NavigateAndWait(fixture.FileUrl("render_boxes.html"));
  EXPECT_EQ(Evaluate(u"var b = document.getElementsByTagName('div')[0]; b.style.width = '250px'; b.offsetWidth"), u"250");
  EXPECT_EQ(Evaluate(u"b.parentNode.removeChild(b); document.getElementsByTagName('div')[0].offsetTop"), u"0")
      << "the second block moved up";
}

// The computed style applies the page's style sheets (inline, in the page, linked) as the layout did, and answers colours
// and sizes as browsers give them (chromium's answers); a change made by a script shows at
// once; an element out of the document has none.
TEST_F(ElementLayoutTest, ComputedStyleComesFromTheStyleSheetsAndTheLayout) {
  fixture.server().ServeText("/linked.css", "text/css", "#plain { padding-left: 3px; color: green }");
  fixture.server().ServeText("/styled.html", "text/html",
                             "<html><head><link rel=stylesheet href=linked.css><style>#styled { color: #00f; width: 120px; padding: 5px } .hide { visibility: hidden }"
                             " p.gap { margin-top: 7px; background-color: rgba(255, 0, 0, 0.5) } #gone { display: none }</style>"
                             "</head><body><div id=styled class=hide style='height: 30px'>x<span id=child>c</span></div>"
                             "<p class=gap id=gap>p</p><p id=plain>q</p><div id=gone>g</div></body></html>");
  OpenRecorded();
  NavigateAndWait(Utf8ToWide(fixture.server().Url("/styled.html")));
  struct Case {
    const char16_t* expression;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"getComputedStyle(styled).color", u"rgb(0, 0, 255)"},
      {u"getComputedStyle(styled).width + ' ' + getComputedStyle(styled).height", u"120px 30px"},
      {u"getComputedStyle(styled).paddingLeft + ' ' + getComputedStyle(styled).getPropertyValue('padding-top')", u"5px 5px"},
      {u"getComputedStyle(styled).display + ' ' + getComputedStyle(child).display + ' ' + getComputedStyle(gone).display",
       u"block inline none"},
      {u"getComputedStyle(styled).visibility + ' ' + getComputedStyle(child).visibility + ' ' + getComputedStyle(plain).visibility",
       u"hidden hidden visible"},
      {u"child.currentStyle.color + ' ' + getComputedStyle(child).width", u"rgb(0, 0, 255) auto"},
      {u"getComputedStyle(gap).marginTop + ' ' + getComputedStyle(gap).backgroundColor", u"7px rgba(255, 0, 0, 0.5)"},
      {u"getComputedStyle(plain).backgroundColor + ' ' + getComputedStyle(plain).fontSize", u"rgba(0, 0, 0, 0) 16px"},
      {u"getComputedStyle(plain).paddingLeft + ' ' + getComputedStyle(plain).color", u"3px rgb(0, 128, 0)"},
      {u"styled.style.width = '50px'; styled.className = ''; getComputedStyle(styled).width + ' ' + getComputedStyle(styled).visibility",
       u"50px visible"},
      {u"getComputedStyle(document.createElement('div')).display", u""},
  };
  Evaluate(u"var styled = document.getElementById('styled'), child = document.getElementById('child'),"
           u" gap = document.getElementById('gap'), plain = document.getElementById('plain'),"
           u" gone = document.getElementById('gone'); 0");
  for (const Case& c : cases) EXPECT_EQ(Evaluate(c.expression), c.expected) << ombrix::WideToUtf8(c.expression);
}

}  // namespace
}  // namespace ombrix::test
