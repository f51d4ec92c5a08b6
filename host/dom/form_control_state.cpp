/*
 * Works out the value and checkedness of form controls from two sources: the ControlState kept on
 * a node, and the attributes or text that give the defaults. The type of the control decides
 * whether a new value goes to the state or straight to the value attribute, and reading follows
 * the same rule.
 */
#include "host/dom/form_control_state.h"

namespace ombrix::dom {
namespace {

bool IsBox(const Node& input) {
  const std::string type = ToLowerAscii(input.AttributeOr("type"));
  return type == "checkbox" || type == "radio";
}

// An input with no type, or one outside the list such as text, keeps its value in the state, as a
// textarea does; a button element or an option uses the attribute.
bool ValueIsAttribute(const Node& control) {
  if (!control.IsElement("input")) return !control.IsElement("textarea");
  static constexpr std::string_view kAttributeModes[] = {"checkbox", "radio", "hidden", "submit", "reset", "button", "image"};
  const std::string type = ToLowerAscii(control.AttributeOr("type"));
  for (const std::string_view mode : kAttributeModes) {
    if (type == mode) return true;
  }
  return false;
}

std::string DefaultValue(const Node& control) {
  if (control.IsElement("textarea")) return control.TextContent();
  const std::string* value = control.FindAttribute("value");
  if (value) return *value;
  return control.IsElement("input") && IsBox(control) ? "on" : "";
}

}  // namespace

std::string ControlValue(const Node& control) {
  const ControlState* state = control.controlState();
  return state && state->value && !ValueIsAttribute(control) ? *state->value : DefaultValue(control);
}

void SetControlValue(Node& control, std::string value) {
  if (ValueIsAttribute(control)) {
    control.SetAttribute("value", std::move(value));
  } else {
    control.ControlStateToChange().value = std::move(value);
  }
}

bool IsChecked(const Node& control) {
  const ControlState* state = control.controlState();
  // A stored false also wins, so a box with a checked attribute can read as unchecked.
  if (state && state->checked) return *state->checked;
  if (control.IsElement("option")) return control.FindAttribute("selected") != nullptr;
  return control.IsElement("input") && IsBox(control) && control.FindAttribute("checked") != nullptr;
}

void SetChecked(Node& control, bool checked) { control.ControlStateToChange().checked = checked; }

bool CheckedWasSet(const Node& control) {
  const ControlState* state = control.controlState();
  return state && state->checked;
}

void ResetControls(Node& root) {
  root.ForEachInTree([](Node& node) {
    if (node.controlState()) node.ForgetControlState();
    return true;
  });
}

void CopyControlState(const Node& from, Node& to) {
  // Without state in the source, any state that the target has stays.
  if (const ControlState* state = from.controlState()) to.ControlStateToChange() = *state;
}

}  // namespace ombrix::dom
