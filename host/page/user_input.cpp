#include "host/page/user_input.h"

#include <algorithm>
#include <utility>
#include <string_view>

#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/page/binding_support.h"
#include "host/page/focus_order.h"
#include "host/page/page_bindings.h"
#include "host/page/text_field_editing.h"
#include "platform/base/text_conversion.h"
#include "platform/user/input.h"

namespace ombrix::host::page {
namespace {

using dom::Node;
using render::ViewInput;
using Kind = ViewInput::Kind;

bool IsTextField(const Node& node) {
  if (node.IsElement("textarea")) return true;
  if (!node.IsElement("input")) return false;
  static constexpr std::string_view kTextTypes[] = {"", "text", "password", "search", "email", "url", "tel", "number"};
  const std::string type = dom::ToLowerAscii(node.AttributeOr("type"));
  return std::find(std::begin(kTextTypes), std::end(kTextTypes), type) != std::end(kTextTypes);
}

bool IsEditable(const Node& field) {
  return IsTextField(field) && !field.FindAttribute("readonly") && !field.FindAttribute("disabled");
}

Node* FocusableAncestor(Node* node) {
  while (node && !IsFocusable(*node)) node = node->parent();
  return node;
}

bool InDocument(PageObjects& page, const Node* node) {
  const Node* root = &page.document().document().root();
  while (node && node != root) node = node->parent();
  return node != nullptr;
}

Node* CommonAncestor(Node* first, Node* second) {
  for (Node* at = first; at; at = at->parent())
    for (Node* other = second; other; other = other->parent())
      if (at == other) return at;
  return nullptr;
}

// Where keys go: the focused element, else the body.
Node* KeyTarget(PageObjects& page) {
  Node* active = page.activeElement();
  if (InDocument(page, active)) return active;
  dom::HtmlDocument& document = page.document().document();
  return document.body() ? document.body() : document.documentElement();
}

// The `key` of a key event: the character for printable keys, else the key's name.
std::string KeyName(unsigned key, bool shift) {
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(shift ? key : key - 'A' + 'a'));
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
  static constexpr std::pair<int, const char*> kNames[] = {
      {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},         {VK_RETURN, "Enter"},     {VK_SHIFT, "Shift"},
      {VK_CONTROL, "Control"}, {VK_MENU, "Alt"},        {VK_ESCAPE, "Escape"},    {VK_SPACE, " "},
      {VK_PRIOR, "PageUp"},   {VK_NEXT, "PageDown"},   {VK_END, "End"},          {VK_HOME, "Home"},
      {VK_LEFT, "ArrowLeft"}, {VK_UP, "ArrowUp"},      {VK_RIGHT, "ArrowRight"}, {VK_DOWN, "ArrowDown"},
      {VK_INSERT, "Insert"},  {VK_DELETE, "Delete"},
  };
  for (const auto& [code, name] : kNames)
    if (static_cast<unsigned>(code) == key) return name;
  return "Unidentified";
}

void PutNumber(duk_context* context, const char* name, double value) {
  duk_push_number(context, value);
  duk_put_prop_string(context, -2, name);
}

void PutBoolean(duk_context* context, const char* name, bool value) {
  duk_push_boolean(context, value);
  duk_put_prop_string(context, -2, name);
}

// [...] -> [... event]: an event of the user's, with the keys held.
void PushUserEvent(PageObjects& page, std::string_view type, bool bubbles, bool cancelable, const ViewInput& input) {
  duk_context* context = page.context();
  PushEvent(context, page, type, bubbles, cancelable);
  PutBoolean(context, "isTrusted", true);
  PutBoolean(context, "ctrlKey", input.ctrl);
  PutBoolean(context, "shiftKey", input.shift);
  PutBoolean(context, "altKey", input.alt);
  page.PushGlobal(context);
  duk_put_prop_literal(context, -2, "view");
}

// [...] -> [... event]: a mouse event at the input's place; related is the element the mouse
// came from or goes to.
void PushMouseEvent(PageObjects& page, std::string_view type, const ViewInput& input, int detail, Node* related = nullptr) {
  duk_context* context = page.context();
  PushUserEvent(page, type, true, true, input);
  const std::pair<const char*, int> numbers[] = {
      {"clientX", input.clientX}, {"clientY", input.clientY}, {"x", input.clientX},         {"y", input.clientY},
      {"pageX", input.pageX},     {"pageY", input.pageY},     {"screenX", input.screenX},   {"screenY", input.screenY},
      {"button", input.button},   {"which", input.button + 1}, {"detail", detail},
  };
  for (const auto& [name, value] : numbers) PutNumber(context, name, value);
  page.PushNode(context, related);
  duk_put_prop_literal(context, -2, "relatedTarget");
  // The older model's names for where the mouse came from and goes to.
  const bool over = type == "mouseover";
  duk_get_prop_literal(context, -1, "relatedTarget");
  duk_put_prop_literal(context, -2, over ? "fromElement" : "toElement");
}

// Dispatches the event at the top of the stack at node and drops it; answers whether no
// listener cancelled it.
bool DispatchAt(PageObjects& page, Node& node) {
  duk_context* context = page.context();
  const duk_idx_t top = duk_get_top(context) - 1;
  page.PushNode(context, &node);
  duk_swap_top(context, -2);
  const bool proceeded = DispatchEvent(context, page, top);
  duk_set_top(context, top);
  return proceeded;
}

bool FireMouse(PageObjects& page, std::string_view type, Node& target, const ViewInput& input, int detail,
               Node* related = nullptr) {
  PushMouseEvent(page, type, input, detail, related);
  return DispatchAt(page, target);
}

bool FireKey(PageObjects& page, std::string_view type, Node& target, const ViewInput& input, unsigned charCode) {
  duk_context* context = page.context();
  PushUserEvent(page, type, true, true, input);
  const unsigned keyCode = charCode ? charCode : input.key;
  PutNumber(context, "keyCode", keyCode);
  PutNumber(context, "which", keyCode);
  PutNumber(context, "charCode", charCode);
  const bool printable = charCode >= 0x20;
  PushText(context, printable ? WideToUtf8(std::u16string(1, static_cast<char16_t>(charCode))) : KeyName(input.key, input.shift));
  duk_put_prop_literal(context, -2, "key");
  return DispatchAt(page, target);
}

void FireSimple(PageObjects& page, std::string_view type, Node& target, bool bubbles) {
  PushEvent(page.context(), page, type, bubbles, false);
  PutBoolean(page.context(), "isTrusted", true);
  DispatchAt(page, target);
}

// A text field that lost the focus, or saw Enter, tells of a value changed since it got it.
void CommitField(PageObjects& page, Node& field) {
  std::string value = TextFieldValue(field);
  if (value == page.input().valueAtFocus) return;
  page.input().valueAtFocus = std::move(value);
  FireSimple(page, "change", field, true);
}

// A text field takes the focus with the caret after its text, or with all of it selected
// (when Tab brought the focus).
void MoveFocus(PageObjects& page, Node* next, bool selectAll = false) {
  Node* current = InDocument(page, page.activeElement()) ? page.activeElement() : nullptr;
  if (current == next) return;
  page.SetActiveElement(next);
  if (current) {
    if (IsTextField(*current)) CommitField(page, *current);
    FireSimple(page, "blur", *current, false);
  }
  if (next) {
    PageObjects::InputState& state = page.input();
    state.valueAtFocus = IsTextField(*next) ? TextFieldValue(*next) : std::string();
    state.caret = state.valueAtFocus.size();
    state.anchor = selectAll ? 0 : state.caret;
    FireSimple(page, "focus", *next, false);
  }
}

// The focused field's text with its selection, kept within the value a script may have changed.
FieldText EditedText(PageObjects& page, const Node& field) {
  FieldText text{TextFieldValue(field), page.input().anchor, page.input().caret};
  KeepCaretInValue(text);
  return text;
}

// The edit's selection kept, and its value, when it changed, given to the field (input).
void ApplyEdit(PageObjects& page, Node& field, FieldText text) {
  page.input().anchor = text.anchor;
  page.input().caret = text.caret;
  if (text.value != TextFieldValue(field)) {
    SetTextFieldValue(page, field, std::move(text.value));
    FireSimple(page, "input", field, true);
  }
}

// A key's edit of a text field; false for keys that edit nothing.
bool EditByKey(PageObjects& page, Node& field, unsigned key, bool shift) {
  static constexpr std::pair<unsigned, CaretMove> kMoves[] = {
      {VK_LEFT, CaretMove::Left}, {VK_RIGHT, CaretMove::Right}, {VK_HOME, CaretMove::LineStart}, {VK_END, CaretMove::LineEnd}};
  FieldText text = EditedText(page, field);
  const auto move = std::find_if(std::begin(kMoves), std::end(kMoves), [&](const auto& entry) { return entry.first == key; });
  if (move != std::end(kMoves)) {
    MoveCaret(text, move->second, shift);
  } else if (key == VK_BACK && IsEditable(field)) {
    EraseBeforeCaret(text);
  } else if (key == VK_DELETE && IsEditable(field)) {
    EraseAfterCaret(text);
  } else {
    return false;
  }
  ApplyEdit(page, field, std::move(text));
  return true;
}

void TypeIntoField(PageObjects& page, Node& field, std::string_view typed) {
  FieldText text = EditedText(page, field);
  InsertAtCaret(text, typed);
  ApplyEdit(page, field, std::move(text));
}

// Tab's default action: the focus to the next element of the walk.
void MoveFocusByTab(PageObjects& page, bool backward) {
  Node* current = InDocument(page, page.activeElement()) ? page.activeElement() : nullptr;
  Node* next = NextInFocusOrder(page.document().document().root(), current, backward);
  if (next) MoveFocus(page, next, IsTextField(*next));
}

bool IsPressedByEnter(const Node& node) {
  static constexpr std::string_view kButtonTypes[] = {"submit", "button", "reset", "image"};
  const std::string type = dom::ToLowerAscii(node.AttributeOr("type"));
  if (node.IsElement("input")) return std::find(std::begin(kButtonTypes), std::end(kButtonTypes), type) != std::end(kButtonTypes);
  return node.IsElement("button") || ((node.IsElement("a") || node.IsElement("area")) && IsFocusable(node));
}

// Enter at a focused link or button clicks it, as the mouse would, and it does what it does.
void ClickByKey(PageObjects& page, Node& element) {
  PushMouseEvent(page, "click", ViewInput{}, 0);
  const bool proceeded = DispatchClick(page.context(), page, element);
  duk_pop(page.context());
  if (proceeded) ActivateElement(page, element, ActionBy::Person);
}

// What a click sends: the button (or input) that the clicked element is, or is in.
Node* ClickedControl(Node* clicked) {
  while (clicked && !clicked->IsElement("button") && !clicked->IsElement("input")) clicked = clicked->parent();
  return clicked;
}

// The text of a typed UTF-16 unit: nothing for the first half of a pair, which waits for the second.
std::string TypedText(PageObjects& page, char16_t unit) {
  char16_t& high = page.input().highSurrogate;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high = unit;
    return {};
  }
  std::u16string units;
  if (unit >= 0xDC00 && unit <= 0xDFFF && high) units.push_back(high);
  high = 0;
  units.push_back(unit);
  return WideToUtf8(units);
}

bool MouseMove(PageObjects& page, Node& target, const ViewInput& input) {
  PageObjects::InputState& state = page.input();
  if (state.hovered != &target) {
    Node* left = InDocument(page, state.hovered) ? state.hovered : nullptr;
    state.hovered = &target;
    if (left) FireMouse(page, "mouseout", *left, input, 0, &target);
    FireMouse(page, "mouseover", target, input, 0, left);
  }
  return FireMouse(page, "mousemove", target, input, 0);
}

bool ButtonDown(PageObjects& page, Node& target, const ViewInput& input) {
  PageObjects::InputState& state = page.input();
  const bool second = input.kind == Kind::DoubleClick;
  const bool proceeded = FireMouse(page, "mousedown", target, input, second ? 2 : 1);
  if (input.button != 0) return proceeded;
  state.pressed = &target;
  state.doubleClicked = second;
  if (proceeded) MoveFocus(page, FocusableAncestor(&target));
  return proceeded;
}

bool ButtonUp(PageObjects& page, Node& target, const ViewInput& input) {
  PageObjects::InputState& state = page.input();
  const int detail = input.button == 0 && state.doubleClicked ? 2 : 1;
  FireMouse(page, "mouseup", target, input, detail);
  if (input.button == 2) return FireMouse(page, "contextmenu", target, input, detail);
  if (input.button != 0) return true;
  Node* clicked = InDocument(page, state.pressed) ? CommonAncestor(state.pressed, &target) : nullptr;
  const bool doubled = std::exchange(state.doubleClicked, false);
  state.pressed = nullptr;
  if (clicked == nullptr) return false;
  PushMouseEvent(page, "click", input, detail);
  const bool proceeded = DispatchClick(page.context(), page, *clicked);
  duk_pop(page.context());
  if (doubled) FireMouse(page, "dblclick", *clicked, input, 2);
  // The view follows links itself; buttons are the page's.
  if (Node* control = proceeded ? ClickedControl(clicked) : nullptr) {
    SubmitFormOf(page, *control, ActionBy::Person);
    ResetFormOf(page, *control);
  }
  return proceeded;
}

bool KeyDown(PageObjects& page, const ViewInput& input) {
  Node& target = *KeyTarget(page);
  if (!FireKey(page, "keydown", target, input, 0)) return false;
  if (input.key == VK_TAB) {
    MoveFocusByTab(page, input.shift);
    return false;
  }
  if (!IsTextField(target)) return true;
  if (!EditByKey(page, target, input.key, input.shift) && input.key == VK_RETURN && target.IsElement("input"))
    CommitField(page, target);
  return false;  // the view's keys (scrolling) do nothing within a text field
}

// Enter's default action: a new line in a text area, the form sent from a field, a link or
// button clicked.
bool Enter(PageObjects& page, Node& target) {
  if (target.IsElement("textarea")) {
    if (IsEditable(target)) TypeIntoField(page, target, "\n");
  } else if (IsTextField(target)) {
    SubmitImplicitly(page, target, [&](Node& button) { ClickByKey(page, button); });
  } else if (IsPressedByEnter(target)) {
    ClickByKey(page, target);
  } else {
    return true;
  }
  return false;
}

bool Character(PageObjects& page, const ViewInput& input) {
  const auto unit = static_cast<char16_t>(input.key);
  if (unit < 0x20 && unit != u'\r') return false;  // other control characters press nothing
  Node& target = *KeyTarget(page);
  // The second half of a pair completes the character that the first began.
  const bool pairEnd = unit >= 0xDC00 && unit <= 0xDFFF;
  if (!pairEnd && !FireKey(page, "keypress", target, input, unit)) return false;
  if (unit == u'\r') return Enter(page, target);
  if (!IsEditable(target)) return true;
  const std::string text = TypedText(page, unit);
  if (!text.empty()) TypeIntoField(page, target, text);
  return false;
}

}  // namespace

bool DeliverViewInput(const dom::HtmlDocument& shown, const ViewInput& input) {
  PageObjects* page = PageObjects::Showing(shown);
  if (page == nullptr) return true;
  // The view reads the tree; the page owns it and changes it.
  dom::HtmlDocument& document = page->document().document();
  Node* root = document.documentElement();
  if (root == nullptr) return true;
  Node& target = input.target ? *const_cast<Node*>(input.target) : *root;
  switch (input.kind) {
    case Kind::MouseMove: return MouseMove(*page, target, input);
    case Kind::ButtonDown:
    case Kind::DoubleClick: return ButtonDown(*page, target, input);
    case Kind::ButtonUp: return ButtonUp(*page, target, input);
    case Kind::KeyDown: return KeyDown(*page, input);
    case Kind::KeyUp: return FireKey(*page, "keyup", *KeyTarget(*page), input, 0);
    case Kind::Character: return Character(*page, input);
  }
  return true;
}

}  // namespace ombrix::host::page
