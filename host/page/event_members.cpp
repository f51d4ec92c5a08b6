// Events: listeners of both models (addEventListener with capture and bubbling; attachEvent
// with window.event), handler properties and attributes (onclick="..."), event objects, and
// dispatch along the tree to the window. A listener's error is reported as the page's error
// and the dispatch goes on, as browsers do.
#include <chrono>
#include <span>

#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/page/binding_support.h"
#include "host/page/page_bindings.h"
#include "host/script/engine_state.h"
#include "host/script/variant_bridge.h"

namespace ombrix::host::page {
namespace {

using dom::Node;

// Sits on each target that has listeners: an object from event type to an array of records, built
// by AddListener. Hidden symbols keep these keys out of reach of ordinary script property access.
constexpr const char* kListenersKey = DUK_HIDDEN_SYMBOL("listeners");
// Makes DispatchEvent skip the remaining objects of the path; kStopNowKey also ends the list
// InvokeListeners is walking. DispatchEvent clears both before it calls anything.
constexpr const char* kStopKey = DUK_HIDDEN_SYMBOL("stop");
constexpr const char* kStopNowKey = DUK_HIDDEN_SYMBOL("stopNow");
// The mark PushEvent puts on what it makes and IsEvent looks for. It is a different key from the
// plain "event" property of the window.
constexpr const char* kEventKey = DUK_HIDDEN_SYMBOL("event");

// These numbers reach scripts as eventPhase and must agree with kPhases below.
enum Phase { kNone = 0, kCapturing = 1, kAtTarget = 2, kBubbling = 3 };

// `this` of an EventTarget method: the object, or the global object for a bare call.
void PushTarget(duk_context* context) {
  duk_push_this(context);
  if (duk_is_null_or_undefined(context, -1)) {
    duk_pop(context);
    ThisPage(context).PushGlobal(context);
  }
}

// [... target] -> [... listeners-of-type], or [...] when there are none (made when missing
// and make is set).
bool PushListenersOfType(duk_context* context, const std::string& type, bool make) {
  // The lookup pushes a value even on a miss (undefined), hence the pop before going on. When
  // nothing is found and make is false, the target is popped as well, so callers have nothing left
  // to clean up.
  if (!duk_get_prop_string(context, -1, kListenersKey)) {
    duk_pop(context);
    if (!make) return duk_pop(context), false;
    duk_push_object(context);
    duk_dup_top(context);
    duk_put_prop_string(context, -3, kListenersKey);
  }
  if (!duk_get_prop_lstring(context, -1, type.data(), type.size())) {
    duk_pop(context);
    if (!make) return duk_pop_2(context), false;
    duk_push_array(context);
    duk_dup_top(context);
    duk_put_prop_lstring(context, -3, type.data(), type.size());
  }
  // The stack is [target table array] here; the first remove drops the table, the second the
  // target, which leaves the array alone.
  duk_remove(context, -2);
  duk_remove(context, -2);
  return true;
}

// Reads the third argument of addEventListener, either a plain flag or an options object: true
// gives capture, {once: true} gives once without capture, undefined gives neither. The index must
// be absolute, since the second property is read after the first was pushed.
bool CaptureOption(duk_context* context, duk_idx_t options, bool* once) {
  *once = false;
  if (!duk_is_object(context, options)) return duk_to_boolean(context, options);
  duk_get_prop_literal(context, options, "once");
  *once = duk_to_boolean(context, -1);
  duk_get_prop_literal(context, options, "capture");
  const bool capture = duk_to_boolean(context, -1);
  duk_pop_2(context);
  return capture;
}

// The position of callback with capture in the listeners array at index, or -1.
duk_int_t FindListener(duk_context* context, duk_idx_t listeners, duk_idx_t callback, bool capture) {
  // Each round pushes three values (record, "f", "c"), so callback and listeners must be absolute
  // indices. Capture is part of the identity: one function added with capture and again without
  // makes two entries.
  const auto length = static_cast<duk_int_t>(duk_get_length(context, listeners));
  for (duk_int_t i = 0; i < length; ++i) {
    duk_get_prop_index(context, listeners, static_cast<duk_uarridx_t>(i));
    duk_get_prop_literal(context, -1, "f");
    duk_get_prop_literal(context, -2, "c");
    const bool same = duk_strict_equals(context, -2, callback) && duk_to_boolean(context, -1) == capture;
    duk_pop_3(context);
    if (same) return i;
  }
  return -1;
}

// Adds a record at the end of the type's list. A callback already there with the same capture is
// left as it is, so the once and legacy flags of the first registration hold. Values stay on the
// stack at return, which suits the callers because they hand control straight back to Duktape.
void AddListener(duk_context* context, duk_idx_t target, const std::string& type, duk_idx_t callback, bool capture,
                 bool once, bool legacy) {
  duk_dup(context, target);
  PushListenersOfType(context, type, true);
  const duk_idx_t listeners = duk_get_top_index(context);
  if (FindListener(context, listeners, callback, capture) >= 0) return;
  // A record holds f, the callback; c, capture; o, removal before its first call; l, the window as
  // `this`.
  duk_push_object(context);
  duk_dup(context, callback);
  duk_put_prop_literal(context, -2, "f");
  duk_push_boolean(context, capture);
  duk_put_prop_literal(context, -2, "c");
  duk_push_boolean(context, once);
  duk_put_prop_literal(context, -2, "o");
  duk_push_boolean(context, legacy);
  duk_put_prop_literal(context, -2, "l");
  duk_put_prop_index(context, listeners, static_cast<duk_uarridx_t>(duk_get_length(context, listeners)));
}

// Restores the stack to its height at entry on each path, because InvokeListeners calls it in the
// middle of a walk with its own values on the stack. The indices must be absolute.
void RemoveListener(duk_context* context, duk_idx_t target, const std::string& type, duk_idx_t callback, bool capture) {
  const duk_idx_t top = duk_get_top(context);
  duk_dup(context, target);
  if (!PushListenersOfType(context, type, false)) return duk_set_top(context, top);
  const duk_idx_t listeners = duk_get_top_index(context);
  const duk_int_t position = FindListener(context, listeners, callback, capture);
  if (position < 0) return duk_set_top(context, top);
  // Arrays are replaced, not changed, so that a dispatch under way keeps its own list.
  duk_push_array(context);
  const auto length = static_cast<duk_int_t>(duk_get_length(context, listeners));
  duk_uarridx_t kept = 0;
  // Copies all but the found record and closes the gap: from [a, b, c] with position 1, a goes to
  // 0 and c to 1.
  for (duk_int_t i = 0; i < length; ++i) {
    if (i == position) continue;
    duk_get_prop_index(context, listeners, static_cast<duk_uarridx_t>(i));
    duk_put_prop_index(context, -2, kept++);
  }
  // Puts the copy into the target's table under the same type. When the last listener goes, an
  // empty array stays there.
  duk_get_prop_string(context, target, kListenersKey);
  duk_dup(context, -2);
  duk_put_prop_lstring(context, -2, type.data(), type.size());
  duk_set_top(context, top);
}

duk_ret_t AddEventListener(duk_context* context) {
  // Null, undefined and other primitives are ignored without an error. An object is taken without
  // looking for handleEvent, which CallListener reads at the time of the call.
  if (!duk_is_callable(context, 1) && !duk_is_object(context, 1)) return 0;
  const std::string type = TextAt(context, 0);
  bool once = false;
  const bool capture = CaptureOption(context, 2, &once);
  PushTarget(context);
  AddListener(context, duk_get_top_index(context), type, 1, capture, once, false);
  return 0;
}

// The once flag is read but plays no part in the match. A callback that could not have been added,
// such as null, equals no record and nothing happens.
duk_ret_t RemoveEventListener(duk_context* context) {
  const std::string type = TextAt(context, 0);
  bool once = false;
  const bool capture = CaptureOption(context, 2, &once);
  PushTarget(context);
  RemoveListener(context, duk_get_top_index(context), type, 1, capture);
  return 0;
}

// attachEvent("onclick", f): a bubbling listener called with the window as `this`.
duk_ret_t AttachEvent(duk_context* context) {
  const std::string name = TextAt(context, 0);
  // "onclick" is stored under "click", so both models share one list and one duplicate check. A
  // name without "on" or a callback that is not a function gives false; a repeated registration
  // still gives true.
  if (!duk_is_callable(context, 1) || !name.starts_with("on")) return duk_push_false(context), 1;
  PushTarget(context);
  AddListener(context, duk_get_top_index(context), name.substr(2), 1, false, false, true);
  duk_push_true(context);
  return 1;
}

// Looks among the non-capturing records, where attachEvent puts its own. The script gets undefined
// whether or not something was removed.
duk_ret_t DetachEvent(duk_context* context) {
  const std::string name = TextAt(context, 0);
  PushTarget(context);
  if (name.starts_with("on")) RemoveListener(context, duk_get_top_index(context), name.substr(2), 1, false);
  return 0;
}

// The lookup pushes a value whether or not the mark exists, so the pop is unconditional.
bool IsEvent(duk_context* context, duk_idx_t index) {
  if (!duk_is_object(context, index)) return false;
  const bool marked = duk_get_prop_string(context, index, kEventKey);
  duk_pop(context);
  return marked;
}

duk_ret_t DispatchEventMethod(duk_context* context) {
  PageObjects& page = ThisPage(context);
  if (!IsEvent(context, 0)) {
    ThrowError(DUK_ERR_TYPE_ERROR, "Failed to execute 'dispatchEvent' on 'EventTarget': parameter 1 is not of type 'Event'.");
  }
  duk_get_prop_literal(context, 0, "type");
  // createEvent hands out events with an empty type, so one dispatched before initEvent has named
  // it ends here.
  if (duk_get_length(context, -1) == 0) ThrowError(DUK_ERR_ERROR, "InvalidStateError: The event's type is empty.");
  duk_pop(context);
  PushTarget(context);
  const duk_idx_t target = duk_get_top_index(context);
  // DispatchEvent expects the event on top of the stack and leaves it there. Its result, false
  // when the default was prevented, becomes the script's return value.
  duk_dup(context, 0);
  duk_push_boolean(context, DispatchEvent(context, page, target));
  return 1;
}

// Takes the value from the top of the stack. The object's index must be absolute, as a negative
// one would be counted from that value.
void SetProperty(duk_context* context, duk_idx_t object, const char* key) { duk_put_prop_string(context, object, key); }

// A missing property reads as undefined and so as false. Serves for listener records as well as
// events.
bool Flag(duk_context* context, duk_idx_t event, const char* key) {
  duk_get_prop_string(context, event, key);
  const bool set = duk_to_boolean(context, -1);
  duk_pop(context);
  return set;
}

// The handler of an element's attribute (onclick="..."), compiled once into the property.
bool PushAttributeHandler(duk_context* context, const Node& element, const std::string& name, duk_idx_t holder) {
  const std::string* code = element.FindAttribute(name);
  if (code == nullptr) return false;
  // The attribute text go() becomes (function(event){go() followed by a line break and the closing
  // }). The break keeps a trailing // comment in the attribute from swallowing the brace.
  const std::string source = "(function(event){" + *code + "\n})";
  // Duktape takes the file name for the compiled code from the stack top; compiling replaces it
  // with the function or the error.
  duk_push_string(context, "handler");
  // Compiling gives a piece of eval code; running it gives the handler function itself. Whichever
  // step fails leaves one error value, which is reported and popped, so a failure adds nothing to
  // the stack.
  if (duk_pcompile_lstring_filename(context, DUK_COMPILE_EVAL, source.data(), source.size()) != 0 ||
      duk_pcall(context, 0) != DUK_EXEC_SUCCESS) {
    script::reportError(script::stateOf(context), context, true);
    duk_pop(context);
    return false;
  }
  // The copy is stored on holder, where CallHandlerProperty finds it next time without compiling.
  // For the window, holder is the window although the attribute belongs to the body.
  duk_dup_top(context);
  duk_put_prop_lstring(context, holder, name.data(), name.size());
  return true;
}

void ReportFailure(duk_context* context) {
  script::reportError(script::stateOf(context), context, false);
}

// Calls one listener; answers whether it returned false (a handler property's way to cancel).
bool CallListener(duk_context* context, duk_idx_t callback, duk_idx_t thisValue, duk_idx_t event) {
  // A function runs with thisValue, an object through its handleEvent method with itself as
  // `this`. The callback must be a function or an object: the last branch pops what the
  // handleEvent lookup pushed.
  if (duk_is_callable(context, callback)) {
    duk_dup(context, callback);
    duk_dup(context, thisValue);
  } else if (duk_is_object(context, callback) && duk_get_prop_literal(context, callback, "handleEvent") &&
             duk_is_callable(context, -1)) {
    duk_dup(context, callback);
  } else {
    duk_pop(context);
    return false;
  }
  duk_dup(context, event);
  // The protected call keeps a listener's error from unwinding the dispatch; the error takes the
  // place of the result and is popped after the report.
  if (duk_pcall_method(context, 1) != DUK_EXEC_SUCCESS) {
    ReportFailure(context);
    duk_pop(context);
    return false;
  }
  // Just the boolean false counts; undefined, 0 and an empty string do not. CallHandlerProperty
  // acts on the answer, while InvokeListeners drops it.
  const bool cancelled = duk_is_boolean(context, -1) && !duk_get_boolean(context, -1);
  duk_pop(context);
  return cancelled;
}

void PreventDefault(duk_context* context, duk_idx_t event) {
  // PreventDefaultMethod passes -1, which would name the pushed value instead of the event once
  // something is pushed.
  event = duk_normalize_index(context, event);
  // On an event that is not cancelable this does nothing. Otherwise both properties change
  // together, so scripts of either model see the same answer.
  if (!Flag(context, event, "cancelable")) return;
  duk_push_true(context);
  SetProperty(context, event, "defaultPrevented");
  duk_push_false(context);
  SetProperty(context, event, "returnValue");
}

// The handler property of target (or of the body's attribute, for the window's events).
void CallHandlerProperty(duk_context* context, PageObjects& page, duk_idx_t target, duk_idx_t event, const std::string& type) {
  const std::string name = "on" + type;
  // The property wins over the attribute. The null that InstallEvents defines is not callable, so
  // an element with onclick="..." and no property set goes on to its attribute.
  duk_get_prop_lstring(context, target, name.data(), name.size());
  if (!duk_is_callable(context, -1)) {
    duk_pop(context);
    // A target that is no node takes its handler from the body's attributes, which is how onload
    // on the body serves the window. Returning here is balanced: the property was popped and a
    // failed PushAttributeHandler pushes nothing.
    const Node* node = NodeAt(context, target);
    const Node* body = page.document().document().body();
    const bool isWindow = node == nullptr && duk_is_object(context, target);
    const Node* holder = node ? node : (isWindow ? body : nullptr);
    if (holder == nullptr || !holder->IsElement() || !PushAttributeHandler(context, *holder, name, target)) return;
  }
  const duk_idx_t handler = duk_get_top_index(context);
  if (CallListener(context, handler, target, event)) PreventDefault(context, event);
  duk_pop(context);
}

// Runs what one object of the path has for the event: the handler property first, then the listed
// records in the order they were added. The indices must be absolute; the stack ends as it began.
void InvokeListeners(duk_context* context, PageObjects& page, duk_idx_t target, duk_idx_t event, Phase phase,
                     const std::string& type) {
  duk_dup(context, target);
  SetProperty(context, event, "currentTarget");
  duk_push_int(context, phase);
  SetProperty(context, event, "eventPhase");
  // Handler properties have no capturing form, so they run at the target and while bubbling. One
  // that calls stopImmediatePropagation keeps the loop below from starting.
  if (phase != kCapturing) CallHandlerProperty(context, page, target, event, type);
  duk_dup(context, target);
  if (!PushListenersOfType(context, type, false)) return;
  const duk_idx_t listeners = duk_get_top_index(context);
  // The length is taken once: a listener added to this list by a running one lands beyond it and
  // waits for the next walk.
  const auto length = static_cast<duk_uarridx_t>(duk_get_length(context, listeners));
  for (duk_uarridx_t i = 0; i < length && !Flag(context, event, kStopNowKey); ++i) {
    duk_get_prop_index(context, listeners, i);
    const duk_idx_t listener = duk_get_top_index(context);
    const bool capture = Flag(context, listener, "c");
    // At the target neither test applies, so capturing and bubbling records both run there, in
    // list order.
    if ((phase == kCapturing && !capture) || (phase == kBubbling && capture)) {
      duk_pop(context);
      continue;
    }
    // From here the stack is fixed: the record at listener, its callback at listener + 1, the
    // `this` value at listener + 2.
    duk_get_prop_literal(context, listener, "f");
    // Removed before the call, so that a listener dispatching the same type again does not run a
    // second time. The walk is undisturbed because RemoveListener puts a new array in place.
    if (Flag(context, listener, "o")) RemoveListener(context, target, type, listener + 1, capture);
    if (Flag(context, listener, "l")) {
      page.PushGlobal(context);
    } else {
      duk_dup(context, target);
    }
    CallListener(context, listener + 1, listener + 2, event);
    duk_pop_3(context);
    // The legacy way to cancel is event.returnValue = false. It is carried over to
    // defaultPrevented after each listener, provided the event is cancelable; the property starts
    // as true, so untouched events do not pass the test.
    if (duk_get_prop_literal(context, event, "returnValue") && duk_is_boolean(context, -1) && !duk_get_boolean(context, -1)) {
      PreventDefault(context, event);
    }
    duk_pop(context);
  }
  duk_pop(context);
}

}  // namespace

// Leaves one new event on the stack. The common fields get defaults as own properties, so a script
// reads false, null or 0 where nothing was supplied, whatever the type.
void PushEvent(duk_context* context, PageObjects& page, std::string_view type, bool bubbles, bool cancelable) {
  duk_push_object(context);
  PushPrototype(context, page, PrototypeKind::Event);
  duk_set_prototype(context, -2);
  duk_push_true(context);
  duk_put_prop_string(context, -2, kEventKey);
  PushText(context, type);
  duk_put_prop_literal(context, -2, "type");
  duk_push_boolean(context, bubbles);
  duk_put_prop_literal(context, -2, "bubbles");
  duk_push_boolean(context, cancelable);
  duk_put_prop_literal(context, -2, "cancelable");
  for (const char* key : {"defaultPrevented", "cancelBubble", "ctrlKey", "altKey", "shiftKey", "metaKey", "isTrusted"}) {
    duk_push_false(context);
    duk_put_prop_string(context, -2, key);
  }
  duk_push_true(context);
  duk_put_prop_literal(context, -2, "returnValue");
  for (const char* key : {"target", "currentTarget", "srcElement", "relatedTarget"}) {
    duk_push_null(context);
    duk_put_prop_string(context, -2, key);
  }
  for (const char* key : {"eventPhase", "clientX", "clientY", "screenX", "screenY", "pageX", "pageY", "button",
                          "which", "keyCode", "charCode", "detail"}) {
    duk_push_int(context, 0);
    duk_put_prop_string(context, -2, key);
  }
  // Milliseconds of a steady clock, good for differences between events but not a time of day.
  const auto now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
  duk_push_number(context, now.count());
  duk_put_prop_literal(context, -2, "timeStamp");
}

namespace {

// The objects an event passes: the target, its ancestors, and the window when the target is
// in the document.
std::vector<void*> PathOf(duk_context* context, PageObjects& page, duk_idx_t target) {
  // For a <b> directly in the body this gives b, body, html, document, window. The raw pointers
  // keep nothing alive: the objects must stay reachable by other means until DispatchEvent has
  // visited them.
  std::vector<void*> path{duk_get_heapptr(context, target)};
  const Node* node = NodeAt(context, target);
  if (node == nullptr) return path;
  for (Node* at = node->parent(); at; at = at->parent()) {
    page.PushNode(context, at);
    path.push_back(duk_get_heapptr(context, -1));
    duk_pop(context);
    // The climb adds the window on reaching this page's own document. In a detached subtree it
    // ends at the topmost node and the window hears nothing.
    if (at->type() == dom::NodeType::Document && &page.document().document().root() == at) {
      page.PushGlobal(context);
      path.push_back(duk_get_heapptr(context, -1));
      duk_pop(context);
    }
  }
  return path;
}

}  // namespace

// Expects the event on the stack top and leaves it there. Visits the path from the outermost
// object inwards, then the target, then outwards again if the event bubbles; returns false when
// the default was prevented.
bool DispatchEvent(duk_context* context, PageObjects& page, duk_idx_t target) {
  target = duk_normalize_index(context, target);
  const duk_idx_t event = duk_get_top_index(context);
  script::EngineEntry entry(script::stateOf(context));
  duk_get_prop_literal(context, event, "type");
  // Type and path are both fixed before the first listener runs, so a listener that moves nodes or
  // calls initEvent does not change who is visited or which lists are read.
  const std::string type = TextAt(context, -1);
  duk_pop(context);
  const std::vector<void*> path = PathOf(context, page, target);
  for (const char* key : {"target", "srcElement"}) {
    duk_dup(context, target);
    SetProperty(context, event, key);
  }
  // Cleared on each dispatch, so an event stopped once can be sent again.
  duk_push_false(context);
  duk_put_prop_string(context, event, kStopKey);
  duk_push_false(context);
  duk_put_prop_string(context, event, kStopNowKey);
  // window.event is the event while it is dispatched (the legacy model reads it).
  page.PushGlobal(context);
  const duk_idx_t global = duk_get_top_index(context);
  // The previous window.event stays on the stack during all visits and is put back at the end, so
  // after a nested dispatch the outer listener sees its own event again. This works only if each
  // visit leaves the stack balanced; a stray value would be stored instead.
  duk_get_prop_literal(context, global, "event");
  duk_dup(context, event);
  duk_put_prop_literal(context, global, "event");
  // Asked between objects, not between listeners: after stopPropagation or cancelBubble = true the
  // rest of the current object's listeners still run.
  const auto stopped = [&] { return Flag(context, event, kStopKey) || Flag(context, event, "cancelBubble"); };
  const auto visit = [&](void* object, Phase phase) {
    duk_push_heapptr(context, object);
    InvokeListeners(context, page, duk_get_top_index(context), event, phase, type);
    duk_pop(context);
  };
  // The test compares before the decrement takes effect: with four entries i is 3, 2, 1, leaving
  // path[0] for the target phase. With the target alone the loop does not run.
  for (std::size_t i = path.size(); i-- > 1 && !stopped();) visit(path[i], kCapturing);
  if (!stopped()) visit(path[0], kAtTarget);
  if (Flag(context, event, "bubbles")) {
    for (std::size_t i = 1; i < path.size() && !stopped(); ++i) visit(path[i], kBubbling);
  }
  duk_put_prop_literal(context, global, "event");  // the one before
  duk_pop(context);
  // After the dispatch currentTarget and eventPhase return to their resting values, while target
  // and srcElement keep the object.
  duk_push_null(context);
  SetProperty(context, event, "currentTarget");
  duk_push_int(context, kNone);
  SetProperty(context, event, "eventPhase");
  return !Flag(context, event, "defaultPrevented");
}

namespace {

duk_ret_t PreventDefaultMethod(duk_context* context) {
  duk_push_this(context);
  PreventDefault(context, -1);
  return 0;
}

duk_ret_t StopPropagation(duk_context* context) {
  duk_push_this(context);
  duk_push_true(context);
  duk_put_prop_string(context, -2, kStopKey);
  return 0;
}

// The first flag keeps the event from further objects, the second ends the current object's list.
duk_ret_t StopImmediatePropagation(duk_context* context) {
  duk_push_this(context);
  duk_push_true(context);
  duk_put_prop_string(context, -2, kStopKey);
  duk_push_true(context);
  duk_put_prop_string(context, -2, kStopNowKey);
  return 0;
}

// initEvent(type, bubbles, cancelable) and the longer forms, whose further arguments are kept
// under their names.
template <int Extra>
duk_ret_t InitEvent(duk_context* context) {
  // The names line up with the arguments from index 3 on. initUIEvent uses the first two, view and
  // detail; initMouseEvent uses all twelve, so its last argument is index 14.
  static constexpr const char* kMouse[] = {"view", "detail", "screenX", "screenY", "clientX", "clientY", "ctrlKey",
                                           "altKey", "shiftKey", "metaKey", "button", "relatedTarget"};
  static constexpr const char* kCustom[] = {"detail"};
  duk_push_this(context);
  const duk_idx_t self = duk_get_top_index(context);
  // Converts a copy of the argument to text, so the event holds a string type whatever was passed.
  duk_dup(context, 0);
  duk_to_string(context, -1);
  duk_put_prop_literal(context, self, "type");
  duk_push_boolean(context, duk_to_boolean(context, 1));
  duk_put_prop_literal(context, self, "bubbles");
  duk_push_boolean(context, duk_to_boolean(context, 2));
  duk_put_prop_literal(context, self, "cancelable");
  const char* const* names = Extra == 1 ? kCustom : kMouse;
  const int count = Extra == 1 ? 1 : Extra == 2 ? 2 : Extra == 12 ? 12 : 0;
  for (int i = 0; i < count; ++i) {
    // An argument left out keeps the value the event already has.
    if (duk_is_undefined(context, 3 + i)) continue;
    duk_dup(context, 3 + i);
    duk_put_prop_string(context, self, names[i]);
  }
  return 0;
}

duk_ret_t ComposedPath(duk_context* context) {
  duk_push_array(context);
  return 1;
}

// new Event(type, {bubbles, cancelable, detail, ...})
duk_ret_t ConstructEvent(duk_context* context) {
  if (!duk_is_constructor_call(context)) {
    ThrowError(DUK_ERR_TYPE_ERROR, "Failed to construct 'Event': Please use the 'new' operator.");
  }
  if (duk_is_undefined(context, 0)) ThrowError(DUK_ERR_TYPE_ERROR, "Failed to construct 'Event': 1 argument required.");
  PageObjects& page = ThisPage(context);
  const std::string type = TextAt(context, 0);
  const bool hasInit = duk_is_object(context, 1);
  // Leaves the stack as it was, so the order in which the two calls in PushEvent's argument list
  // are evaluated does not matter.
  const auto option = [&](const char* key) {
    if (!hasInit) return false;
    duk_get_prop_string(context, 1, key);
    const bool value = duk_to_boolean(context, -1);
    duk_pop(context);
    return value;
  };
  PushEvent(context, page, type, option("bubbles"), option("cancelable"));
  if (hasInit) {
    for (const char* key : {"detail", "clientX", "clientY", "button", "keyCode", "key", "data", "origin", "source",
                            "relatedTarget", "ctrlKey", "shiftKey", "altKey", "metaKey"}) {
      // The same fields are copied for all constructors. A field that is present is taken as it
      // is, without conversion; a missing one keeps PushEvent's default, if it has one.
      if (duk_get_prop_string(context, 1, key)) {
        duk_put_prop_string(context, -2, key);
      } else {
        duk_pop(context);
      }
    }
  }
  return 1;
}

duk_ret_t CreateEvent(duk_context* context) {
  PageObjects& page = ThisPage(context);
  // Compared in lower case, so "MouseEvents" is accepted. The kind is merely checked: all accepted
  // kinds give the same event, with an empty type until initEvent names it.
  const std::string kind = dom::ToLowerAscii(TextAt(context, 0));
  static constexpr std::string_view kKinds[] = {"event", "events", "htmlevents", "uievent", "uievents", "mouseevent",
                                                "mouseevents", "keyboardevent", "keyevents", "customevent",
                                                "focusevent", "messageevent", "hashchangeevent", "popstateevent"};
  if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
    ThrowError(DUK_ERR_ERROR, "NotSupportedError: Failed to execute 'createEvent' on 'Document': The provided event type ('" +
                                  TextAt(context, 0) + "') is invalid.");
  }
  PushEvent(context, page, "", false, false);
  return 1;
}

// Installed twice, on the EventTarget prototype and on the global object itself.
constexpr Method kTargetMethods[] = {
    {"addEventListener", Safe<AddEventListener>, 3},
    {"removeEventListener", Safe<RemoveEventListener>, 3},
    {"dispatchEvent", Safe<DispatchEventMethod>, 1},
    {"attachEvent", Safe<AttachEvent>, 2},
    {"detachEvent", Safe<DetachEvent>, 2},
};

// The numbers cover the highest argument each form reads: three fixed ones plus the extras, as in
// 3 + 12 = 15 for initMouseEvent.
constexpr Method kEventMethods[] = {
    {"preventDefault", PreventDefaultMethod, 0},
    {"stopPropagation", StopPropagation, 0},
    {"stopImmediatePropagation", StopImmediatePropagation, 0},
    {"initEvent", InitEvent<0>, 3},
    {"initCustomEvent", InitEvent<1>, 4},
    {"initUIEvent", InitEvent<2>, 5},
    {"initMouseEvent", InitEvent<12>, 15},
    {"composedPath", ComposedPath, 0},
};

// Handler properties that browsers have on elements, documents and windows (null until set).
constexpr const char* kHandlerNames[] = {
    "onabort", "onblur", "onchange", "onclick", "oncontextmenu", "ondblclick", "onerror", "onfocus", "oninput",
    "onkeydown", "onkeypress", "onkeyup", "onload", "onmousedown", "onmouseenter", "onmouseleave", "onmousemove",
    "onmouseout", "onmouseover", "onmouseup", "onreadystatechange", "onreset", "onresize", "onscroll", "onselect",
    "onsubmit", "onwheel", "ondrag", "ondrop", "ontoggle",
};
constexpr const char* kWindowHandlerNames[] = {"onhashchange", "onmessage", "onpopstate", "onunload", "onbeforeunload",
                                               "onstorage", "onpagehide", "onpageshow", "onoffline", "ononline"};

// Expects the object on top of the stack. A null in place of a missing property lets scripts find
// support with a test such as "onclick" in element.
void DefineNullHandlers(duk_context* context, std::span<const char* const> names) {
  for (const char* name : names) {
    duk_push_null(context);
    duk_put_prop_string(context, -2, name);
  }
}

constexpr Constant kPhases[] = {{"NONE", 0}, {"CAPTURING_PHASE", 1}, {"AT_TARGET", 2}, {"BUBBLING_PHASE", 3}};

constexpr Method kCreateEvent[] = {{"createEvent", Safe<CreateEvent>, 1}};

}  // namespace

void InstallEvents(duk_context* context, PageObjects& page) {
  PushPrototype(context, page, PrototypeKind::EventTarget);
  DefineMethods(context, -1, kTargetMethods);
  duk_pop(context);
  PushPrototype(context, page, PrototypeKind::Event);
  DefineMethods(context, -1, kEventMethods);
  DefineConstants(context, -1, kPhases);
  duk_pop(context);
  PushPrototype(context, page, PrototypeKind::Document);
  DefineMethods(context, -1, kCreateEvent);
  DefineNullHandlers(context, kHandlerNames);
  duk_pop(context);
  PushPrototype(context, page, PrototypeKind::HtmlElement);
  DefineNullHandlers(context, kHandlerNames);
  duk_pop(context);
  duk_push_global_object(context);
  DefineMethods(context, -1, kTargetMethods, &page);
  DefineNullHandlers(context, kHandlerNames);
  DefineNullHandlers(context, kWindowHandlerNames);
  // The resting value of window.event, which DispatchEvent saves and restores around each
  // dispatch.
  duk_push_null(context);
  duk_put_prop_literal(context, -2, "event");
  // The event constructors share Event.prototype.
  for (const char* name : {"Event", "CustomEvent", "UIEvent", "MouseEvent", "KeyboardEvent", "FocusEvent", "MessageEvent"}) {
    duk_push_c_function(context, Safe<ConstructEvent>, 2);
    // A raw pointer, so the page must outlive the constructor functions that carry it.
    duk_push_pointer(context, &page);
    duk_put_prop_literal(context, -2, OMBRIX_PAGE_KEY);
    // With one prototype for all, an event made by any of these constructors or by createEvent
    // passes instanceof for each of them.
    PushPrototype(context, page, PrototypeKind::Event);
    duk_put_prop_literal(context, -2, "prototype");
    DefineConstants(context, -1, kPhases);
    duk_put_prop_string(context, -2, name);
  }
  duk_get_prop_literal(context, -1, "Event");
  PushPrototype(context, page, PrototypeKind::Event);
  // The stack is [global Event prototype]; the swap puts Event on top so that it can be stored as
  // the prototype's constructor. The final pop removes the prototype and the global object.
  duk_swap_top(context, -2);
  duk_put_prop_literal(context, -2, "constructor");
  duk_pop_2(context);
}

}  // namespace ombrix::host::page
