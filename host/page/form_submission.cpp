// Form submission: the data of a form's named controls, encoded as
// application/x-www-form-urlencoded, sent to the form's action with GET (as the query) or
// POST (as the body). submit() sends at once; a click on a submit button fires submit at the
// form first, and a listener (or an onsubmit returning false) that cancels it stops it.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "host/dom/document_object.h"
#include "host/dom/form_control_state.h"
#include "host/dom/html_document.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host::page {
namespace {

using dom::Node;

std::string Lower(const Node& node, std::string_view attribute) { return dom::ToLowerAscii(node.AttributeOr(attribute)); }

bool IsSubmitButton(const Node& node) {
  const std::string type = Lower(node, "type");
  // A button without a type submits, while an input has to say so.
  if (node.IsElement("button")) return type.empty() || type == "submit";
  return node.IsElement("input") && (type == "submit" || type == "image");
}

void AppendEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Bytes above 127 may be negative as char, which std::isalnum doesn't accept and which would
    // index kHex out of range. The text is encoded byte by byte, so a UTF-8 "é" becomes %C3%A9.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
}

std::vector<std::string> SelectedValues(Node& select) {
  std::vector<Node*> options;
  select.ForEachInTree([&](Node& node) {
    if (node.IsElement("option")) options.push_back(&node);
    return true;
  });
  std::vector<std::string> values;
  for (Node* option : options)
    if (dom::IsChecked(*option)) values.push_back(option->AttributeOr("value", option->TextContent()));
  // True as soon as one option reports CheckedWasSet. The fallback to the first option below is
  // then off, and a select with nothing checked adds no value at all.
  const bool noneChosen = std::any_of(options.begin(), options.end(), [](Node* option) { return dom::CheckedWasSet(*option); });
  if (values.empty() && !options.empty() && !noneChosen && !select.FindAttribute("multiple"))
    values.push_back(options.front()->AttributeOr("value", options.front()->TextContent()));
  return values;
}

// The values a control adds to the data set (none for unchecked boxes, other buttons, files).
std::vector<std::string> ControlValues(Node& control, const Node* submitter) {
  if (control.IsElement("textarea")) return {dom::ControlValue(control)};
  if (control.IsElement("select")) return SelectedValues(control);
  const std::string type = Lower(control, "type");
  // Only the button that caused the submission adds its value, matched by address; with a null
  // submitter, as from submit(), no button does. Buttons of every type end here, before the input
  // types are looked at.
  if (control.IsElement("button") || (control.IsElement("input") && IsSubmitButton(control)))
    return &control == submitter ? std::vector<std::string>{control.AttributeOr("value")} : std::vector<std::string>{};
  if (!control.IsElement("input") || type == "file" || type == "reset" || type == "button") return {};
  if ((type == "checkbox" || type == "radio") && !dom::IsChecked(control)) return {};
  return {dom::ControlValue(control)};
}

// Pairs follow document order, and a control with several values repeats its name: q = "a b" and x
// = "1&2" give q=a+b&x=1%262.
std::string EncodedData(Node& form, const Node* submitter) {
  std::string data;
  form.ForEachInTree([&](Node& control) {
    const std::string* name = control.FindAttribute("name");
    // The FormOf test leaves out controls whose nearest form is another one nested in this form.
    // Returning true just moves the walk on to the next node.
    if (&control == &form || name == nullptr || name->empty() || control.FindAttribute("disabled") ||
        FormOf(control) != &form)
      return true;
    for (const std::string& value : ControlValues(control, submitter)) {
      if (!data.empty()) data += '&';
      AppendEncoded(data, *name);
      data += '=';
      AppendEncoded(data, value);
    }
    return true;
  });
  return data;
}

void Submit(PageObjects& page, Node& form, const Node* submitter) {
  if (!page.hooks().navigate) return;
  const std::u16string base = page.document().document().BaseUrl();
  const std::string* given = form.FindAttribute("action");
  // A missing or empty action means the document's own URL, not its base URL. A given one is
  // resolved against the base, and if that yields nothing, the form isn't sent.
  const auto action = given && !given->empty() ? inet::CombineUrl(base, Utf8ToWide(*given), ICU_NO_ENCODE)
                                               : std::optional<std::u16string>(page.document().document().url());
  if (!action) return;
  const std::string data = EncodedData(form, submitter);
  // Any other method, or none, is sent as GET.
  if (Lower(form, "method") == "post") {
    // Lives on this stack frame, so the pointer handed to navigate is good only until that call
    // returns.
    const PostBody post{"application/x-www-form-urlencoded", data};
    // Drops the fragment but keeps the action's query; without a '#', find gives npos and substr
    // takes the whole string.
    page.hooks().navigate(action->substr(0, action->find(u'#')), &post);
    return;
  }
  // For GET the data replaces the action's own query: /s?a=1#top with q=2 becomes /s?q=2.
  const std::u16string address = action->substr(0, action->find_first_of(u"?#"));
  page.hooks().navigate(address + u"?" + Utf8ToWide(data), nullptr);
}

duk_ret_t SubmitForm(duk_context* context) {
  const Bound self = ThisNode(context);
  // The method sits on the prototype shared by HTML elements, so it can be called on one that is
  // no form; that does nothing.
  if (self.node.IsElement("form")) Submit(self.page, self.node, nullptr);
  return 0;
}

constexpr Method kFormMethods[] = {{"submit", Safe<SubmitForm>, 0}};

// The submit event first: a listener may cancel the sending.
void SubmitUnlessCancelled(PageObjects& page, Node& form, const Node* submitter, ActionBy by) {
  duk_context* context = page.context();
  // The form goes to index top and the event right above it, where DispatchEvent is told to find
  // them. Resetting to top afterwards clears whatever is left on the stack.
  const duk_idx_t top = duk_get_top(context);
  page.PushNode(context, &form);
  PushEvent(context, page, "submit", true, true);
  duk_push_boolean(context, by == ActionBy::Person);
  // With the boolean pushed last, the event object is at -2.
  duk_put_prop_literal(context, -2, "isTrusted");
  const bool proceeded = DispatchEvent(context, page, top);
  duk_set_top(context, top);
  // The data is read only after the listeners have run, so values they change in the fields are
  // the ones sent.
  if (proceeded) Submit(page, form, submitter);
}

Node* DefaultButton(Node& form) {
  Node* button = nullptr;
  form.ForEachInTree([&](Node& node) {
    if (IsSubmitButton(node) && FormOf(node) == &form) button = &node;
    // Stops at the first match, so the form's first submit button in document order is the default
    // one, disabled or not.
    return button == nullptr;
  });
  return button;
}

// The fields of which a form may have one only to be sent by Enter without a submit button.
bool BlocksImplicitSubmission(const Node& node) {
  if (!node.IsElement("input")) return false;
  static constexpr std::string_view kTypes[] = {"",     "text",  "search", "url",  "tel",
                                                "email", "password", "date", "month", "week",
                                                "time",  "datetime-local", "number"};
  const std::string type = Lower(node, "type");
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

int FieldsBlockingImplicitSubmission(Node& form) {
  int fields = 0;
  form.ForEachInTree([&](Node& node) {
    // The bool adds 0 or 1; fields of a nested form don't count for the outer one.
    fields += BlocksImplicitSubmission(node) && FormOf(node) == &form;
    return true;
  });
  return fields;
}

}  // namespace

Node* FormOf(const Node& control) {
  // Starts at the parent, so a form passed in yields the form around it, never itself. Null when
  // no ancestor is a form.
  Node* at = control.parent();
  while (at && !at->IsElement("form")) at = at->parent();
  return at;
}

void SubmitFormOf(PageObjects& page, Node& button, ActionBy by) {
  // Nodes that aren't submit buttons give a null form, so callers may pass whatever was clicked.
  Node* form = IsSubmitButton(button) ? FormOf(button) : nullptr;
  if (form == nullptr || button.FindAttribute("disabled")) return;
  SubmitUnlessCancelled(page, *form, &button, by);
}

void SubmitImplicitly(PageObjects& page, Node& field, const std::function<void(Node& button)>& click) {
  Node* form = FormOf(field);
  if (form == nullptr) return;
  if (Node* button = DefaultButton(*form)) {
    // Goes through the caller's click instead of submitting here. A disabled default button stops
    // Enter altogether, even when a later submit button is enabled.
    if (!button->FindAttribute("disabled")) click(*button);
    return;
  }
  // Without a submit button, a lone search field is sent by Enter, but a text and a password field
  // count as 2 and nothing happens.
  if (FieldsBlockingImplicitSubmission(*form) <= 1) SubmitUnlessCancelled(page, *form, nullptr, ActionBy::Person);
}

void InstallForms(duk_context* context, PageObjects& page) {
  PushPrototype(context, page, PrototypeKind::HtmlElement);
  DefineMethods(context, -1, kFormMethods);
  duk_pop(context);
}

}  // namespace ombrix::host::page
