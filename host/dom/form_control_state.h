// The state of a form control that the user and scripts change, kept apart from the
// attributes that give its defaults, as browsers keep it: the value of a text field once typed
// or set, the checkedness of a checkbox or radio button once clicked or set, the selectedness
// of an option once chosen. Serialising a tree shows the attributes; a form's reset forgets
// the state, so that the defaults hold again.
#pragma once

#include <optional>
#include <string>

#include "host/dom/dom_node.h"

namespace ombrix::dom {

struct ControlState {
  std::optional<std::string> value;
  std::optional<bool> checked;  // an option's selectedness
};

// The value of an input or textarea: its own once changed, else its default (a checkbox or
// radio button without a value attribute answers "on").
std::string ControlValue(const Node& control);
// Buttons, hidden fields and boxes keep their value in the attribute, as browsers do.
void SetControlValue(Node& control, std::string value);
// The checkedness of a checkbox or radio button, the selectedness of an option.
bool IsChecked(const Node& control);
void SetChecked(Node& control, bool checked);
// Whether the control's checkedness or selectedness was set, so the attribute no longer rules.
bool CheckedWasSet(const Node& control);
// Forgets the state of root and every control below it: a form's reset.
void ResetControls(Node& root);
// The copy of a control takes its state along (cloneNode).
void CopyControlState(const Node& from, Node& to);

}  // namespace ombrix::dom
