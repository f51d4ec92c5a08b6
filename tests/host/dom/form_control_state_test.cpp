// A control's state against its attributes: what each kind holds once changed, what a reset
// forgets, and the markup that serialising gives (the defaults) and that a view draws (the
// state).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/dom/form_control_state.h"
#include "host/dom/html_document.h"
#include "host/dom/markup_serializer.h"

namespace {

using namespace ombrix::dom;

// One row: a control, a change made to it, and what must be seen afterwards. The change is a
// function because some controls take a new value and others a checked state.
struct Case {
  const char* name;
  const char* markup;  // one control, id c, in a form
  std::function<void(Node&)> change;
  const char* value;       // ControlValue after the change
  bool checked;            // IsChecked after the change
  const char* shown;       // ShownOuterHtml of the control
};

TEST(FormControlState, TheStateIsTheControlsOwnUntilAReset) {
  const Case cases[] = {
      {"a text field", "<input id=c value=v>", [](Node& c) { SetControlValue(c, "typed"); }, "typed", false,
       "<input id=\"c\" value=\"typed\">"},
      {"a field without a value", "<input id=c>", [](Node& c) { SetControlValue(c, "a\"b"); }, "a\"b", false,
       "<input id=\"c\" value=\"a&quot;b\">"},
      {"a checkbox unchecked", "<input id=c type=checkbox checked>", [](Node& c) { SetChecked(c, false); }, "on", false,
       "<input id=\"c\" type=\"checkbox\">"},
      {"a radio button checked", "<input id=c type=radio>", [](Node& c) { SetChecked(c, true); }, "on", true,
       "<input id=\"c\" type=\"radio\" checked=\"\">"},
      {"an option chosen", "<select><option id=c>o</select>", [](Node& c) { SetChecked(c, true); }, "", true,
       "<option id=\"c\" selected=\"\">o</option>"},
      {"a textarea", "<textarea id=c>text</textarea>", [](Node& c) { SetControlValue(c, "<new>"); }, "<new>", false,
       "<textarea id=\"c\">&lt;new&gt;</textarea>"},
  };
  for (const Case& test : cases) {
    // The form gives the control a parent that can be reset. The markup must contain exactly one
    // element with id c, since that is how the control is found.
    HtmlDocument document(u"http://h/", std::string("<form>") + test.markup + "</form>");
    Node* control = document.root().ElementById("c");
    ASSERT_NE(control, nullptr) << test.name;
    // The defaults are recorded before the change, as they are the yardstick both for the
    // untouched markup and for the state after the reset.
    const std::string defaults = OuterHtml(*control);
    const std::string defaultValue = ControlValue(*control);
    const bool defaultChecked = IsChecked(*control);
    test.change(*control);
    EXPECT_EQ(ControlValue(*control), test.value) << test.name;
    EXPECT_EQ(IsChecked(*control), test.checked) << test.name;
    EXPECT_EQ(ShownOuterHtml(*control), test.shown) << test.name;
    // The change must not leak into the attributes: a field with value=v that now holds "typed"
    // still serialises with value="v", while the shown markup has value="typed".
    EXPECT_EQ(OuterHtml(*control), defaults) << test.name;
    // Resets from the direct parent, which is the form for most rows but the select for the option
    // row. A reset must therefore work on any subtree and not just on a form.
    ResetControls(*control->parent());
    EXPECT_EQ(ControlValue(*control), defaultValue) << test.name;
    EXPECT_EQ(IsChecked(*control), defaultChecked) << test.name;
    EXPECT_EQ(ShownOuterHtml(*control), defaults) << test.name;
  }
}

// Follows one checkbox and one text field through both phases: before a state is set, attribute
// changes show through, and afterwards they do not.
TEST(FormControlState, AChangedAttributeRulesOnlyWhileNoStateWasSet) {
  HtmlDocument document(u"http://h/", "<input id=c type=checkbox><input id=t value=a>");
  Node& box = *document.root().ElementById("c");
  Node& field = *document.root().ElementById("t");
  box.SetAttribute("checked", "");
  field.SetAttribute("value", "b");
  EXPECT_TRUE(IsChecked(box));
  EXPECT_EQ(ControlValue(field), "b");
  // From here on the box has a state of its own. Unchecking counts as setting one, so the checked
  // attribute written again below has no effect on it.
  SetChecked(box, false);
  SetControlValue(field, "typed");
  box.SetAttribute("checked", "");
  field.SetAttribute("value", "c");
  EXPECT_FALSE(IsChecked(box));
  // Tells "unchecked because it was set so" from "unchecked by default", which IsChecked alone
  // cannot do.
  EXPECT_TRUE(CheckedWasSet(box));
  EXPECT_EQ(ControlValue(field), "typed");
  SetControlValue(box, "yes");  // a box keeps its value in the attribute
  EXPECT_EQ(box.AttributeOr("value"), "yes");
  // The copy is a bare input without attributes, so the "typed" it ends up with can come from
  // nothing but the copied state.
  Node copy(NodeType::Element, "input");
  CopyControlState(field, copy);
  EXPECT_EQ(copy.controlState()->value, "typed");
}

}  // namespace
