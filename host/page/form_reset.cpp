// A form's reset: reset() and a reset button's click fire a cancelable `reset` at the form;
// when no listener cancelled it, every control of the form goes back to its defaults.
#include "host/dom/form_control_state.h"
#include "host/page/page_bindings.h"

namespace ombrix::host::page {
namespace {

using dom::Node;

bool IsResetButton(const Node& node) {
  return (node.IsElement("input") || node.IsElement("button")) && dom::EqualsIgnoringCase(node.AttributeOr("type"), "reset");
}

void Reset(PageObjects& page, Node& form) {
  duk_context* context = page.context();
  const duk_idx_t top = duk_get_top(context);
  page.PushNode(context, &form);
  PushEvent(context, page, "reset", true, true);
  const bool proceeded = DispatchEvent(context, page, top);
  duk_set_top(context, top);
  if (proceeded) dom::ResetControls(form);
}

duk_ret_t ResetForm(duk_context* context) {
  const Bound self = ThisNode(context);
  if (self.node.IsElement("form")) Reset(self.page, self.node);
  return 0;
}

constexpr Method kFormMethods[] = {{"reset", Safe<ResetForm>, 0}};

}  // namespace

void ResetFormOf(PageObjects& page, Node& button) {
  Node* form = IsResetButton(button) ? FormOf(button) : nullptr;
  if (form != nullptr && !button.FindAttribute("disabled")) Reset(page, *form);
}

void InstallFormReset(duk_context* context, PageObjects& page) {
  PushPrototype(context, page, PrototypeKind::HtmlElement);
  DefineMethods(context, -1, kFormMethods);
  duk_pop(context);
}

}  // namespace ombrix::host::page
