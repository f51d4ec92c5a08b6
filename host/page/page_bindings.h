// What the binding files share (theirs only): the node behind a script object, the page it
// belongs to, and the steps that install each interface's members on its prototype.
#pragma once

#include <functional>

#include "duktape.h"
#include "host/page/binding_support.h"
#include "host/dom/dom_node.h"
#include "host/page/page_objects.h"

namespace ombrix::host::page {

#define OMBRIX_PAGE_KEY DUK_HIDDEN_SYMBOL("page")
#define OMBRIX_NODE_KEY DUK_HIDDEN_SYMBOL("node")

struct Bound {
  PageObjects& page;
  dom::Node& node;
};

// The node of the object at index with its page, or nothing when it is none (or its page is gone).
dom::Node* NodeAt(duk_context* context, duk_idx_t index, PageObjects** page = nullptr);
// As NodeAt for `this`; a TypeError for anything else ("Illegal invocation", as browsers say).
Bound ThisNode(duk_context* context);
// The page of the global object of the running function's environment.
PageObjects& ThisPage(duk_context* context);
// As NodeAt, but a TypeError naming the member's argument when it is no node.
Bound NodeArgument(duk_context* context, duk_idx_t index, const char* member);

void PushPrototype(duk_context* context, const PageObjects& page, PrototypeKind kind);
// The node's object (null for none), as a binding's result.
duk_ret_t ReturnNode(duk_context* context, PageObjects& page, dom::Node* node);
// Members of one interface, on its prototype.
void AddMembers(duk_context* context, const PageObjects& page, PrototypeKind kind, std::span<const Accessor> accessors,
                std::span<const Method> methods);

void InstallNodeMembers(duk_context* context, PageObjects& page);
void InstallElementMembers(duk_context* context, PageObjects& page);
void InstallDocumentMembers(duk_context* context, PageObjects& page);
void InstallNodeLists(duk_context* context, PageObjects& page);
void InstallEvents(duk_context* context, PageObjects& page);
void InstallStyle(duk_context* context, PageObjects& page);
void InstallBrowserObjects(duk_context* context, PageObjects& page);
void InstallXmlHttpRequest(duk_context* context, PageObjects& page);
void InstallStorage(duk_context* context, PageObjects& page);
void InstallWindowMessages(duk_context* context, PageObjects& page);
void InstallHistory(duk_context* context, PageObjects& page);

// Live lists (node_lists.cpp): the kinds, and pushing the list object of root.
enum class ListKind { ChildNodes, Children, TagName, ClassName, Name };
void PushLiveList(duk_context* context, PageObjects& page, dom::Node* root, ListKind kind, const std::string& key);
// A static list of nodes (querySelectorAll).
void PushStaticList(duk_context* context, PageObjects& page, const std::vector<dom::Node*>& nodes);

// Events (event_members.cpp): a new event object, and dispatching the event at the top of
// the stack to the target at index (a node's object or a global object); answers whether no
// listener cancelled it. The event stays on the stack.
void PushEvent(duk_context* context, PageObjects& page, std::string_view type, bool bubbles, bool cancelable);
bool DispatchEvent(duk_context* context, PageObjects& page, duk_idx_t target);

// Clicks and text fields (element_members.cpp): a click at element (its click() method, or the
// user's) with the click event at the top of the stack, which stays: a checkbox or radio
// button changes first and changes back when a listener cancels, else tells of its change;
// answers whether no listener cancelled. The value of an input or textarea.
bool DispatchClick(duk_context* context, PageObjects& page, dom::Node& element);
std::string TextFieldValue(const dom::Node& field);
void SetTextFieldValue(PageObjects& page, dom::Node& field, std::string value);
// Who set off a default action: the events it fires are trusted when the person did.
enum class ActionBy { Script, Person };
// A click's default action on element (element_activation.cpp).
void ActivateElement(PageObjects& page, dom::Node& element, ActionBy by);
// Forms (form_submission.cpp): a click on a submit button fires submit at its form and, when
// no listener cancelled it, sends the form; form.submit() sends it at once. Enter in a field
// has `click` click its form's first submit button, or without one submits a form of that
// one field.
void SubmitFormOf(PageObjects& page, dom::Node& button, ActionBy by);
void SubmitImplicitly(PageObjects& page, dom::Node& field, const std::function<void(dom::Node& button)>& click);
dom::Node* FormOf(const dom::Node& control);
void InstallForms(duk_context* context, PageObjects& page);
// form.reset() and a reset button's click (form_reset.cpp): a cancelable reset event, then
// the form's controls back to their defaults.
void ResetFormOf(PageObjects& page, dom::Node& button);
void InstallFormReset(duk_context* context, PageObjects& page);

// Tree changes (node_members.cpp): after node entered a tree, the scripts it brings into the
// document run; a node's children replaced by a text; a copy of a node (with its subtree).
void NodeInserted(PageObjects& page, dom::Node& node);
void ReplaceChildrenWithText(PageObjects& page, dom::Node& node, std::string text);
std::unique_ptr<dom::Node> CloneTree(const dom::Node& source, bool deep);

// Style (style_members.cpp): the style object of an element, the same object every time.
void PushStyle(duk_context* context, PageObjects& page, dom::Node& element, bool computed);
// Whether an element is in the document and neither it nor an ancestor displays as none.
bool IsRendered(const dom::Node& node);

}  // namespace ombrix::host::page
