/*
 * Shows a COM object to scripts as a Duktape proxy over a plain target object that carries the
 * IDispatch pointer under a hidden key. Reads, writes and "in" tests land in traps that turn the
 * key into a dispatch id; reads and writes then go through invoke. A member that fails to read
 * comes back as a function holding the target and the id, and callMember makes the call later.
 * state.comObjects maps a proxy's heap pointer to its object, so that comObjectAt can find it
 * again, until the target's finalizer removes the entry and drops the reference.
 */
#include "host/script/com_object_proxy.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "host/script/engine_calls.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_ex.h"
#include "host/script/engine_text.h"
#include "host/script/variant_bridge.h"

namespace ombrix::host::script {
namespace {

// Hidden keys, which ordinary script code cannot reach. The first two sit on a proxy's target, the
// last two on a method function made by getTrap.
constexpr const char* kDispatch = DUK_HIDDEN_SYMBOL("dispatch");
constexpr const char* kProxy = DUK_HIDDEN_SYMBOL("proxy");
constexpr const char* kMember = DUK_HIDDEN_SYMBOL("member");
constexpr const char* kTarget = DUK_HIDDEN_SYMBOL("target");

// The pointer is borrowed: the target keeps the reference. Null once finalizeTarget has cleared
// it.
IDispatch* dispatchOfTarget(duk_context* context, duk_idx_t index) {
  duk_get_prop_string(context, index, kDispatch);
  auto* dispatch = static_cast<IDispatch*>(duk_get_pointer(context, -1));
  duk_pop(context);
  return dispatch;
}

// Invokes and leaves the result (or, on failure, the message) on the stack.
bool invoke(ScriptHeap::State& state, duk_context* context, IDispatch* dispatch, DISPID member, WORD flags,
            std::vector<VARIANT>& reversedArguments, bool propertyPut, HRESULT* outcome = nullptr) {
  // Automation wants the value of a property put passed as an argument named DISPID_PROPERTYPUT;
  // other calls name no argument.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversedArguments.data(), propertyPut ? &named : nullptr,
                    static_cast<UINT>(reversedArguments.size()), propertyPut ? 1u : 0u};
  VARIANT result;
  EXCEPINFO exception;
  // The object may run script of another window before it returns, so the outer caller is put back
  // afterwards: if window 3 calls an object that lets window 5 call another, the inner return
  // changes 5 back to 3. A context without an entry counts as 0.
  const auto caller = state.windowOfContext.find(context);
  const std::uint64_t outerCaller = std::exchange(state.callingWindow,
                                                  caller == state.windowOfContext.end() ? 0 : caller->second);
  const HRESULT hr = dispatch->Invoke(member, IID_NULL, 0, flags, &params, &result, &exception, nullptr);
  state.callingWindow = outerCaller;
  if (outcome != nullptr) *outcome = hr;
  // The arguments belong to this call and are cleared whether it succeeded or not, so callers must
  // not use their values again.
  for (auto& argument : reversedArguments) VariantClear(&argument);
  if (SUCCEEDED(hr)) {
    pushVariant(state, context, result);
    VariantClear(&result);
  } else {
    char code[64];
    std::snprintf(code, sizeof code, "the object refused the call (0x%08x)", static_cast<unsigned>(hr));
    const std::string message = exception.bstrDescription ? toEngineText(exception.bstrDescription) : code;
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    duk_push_lstring(context, message.data(), message.size());
  }
  // Both branches have pushed one value, so a caller can return it as the result or hand it to
  // throwMessage.
  return SUCCEEDED(hr);
}

// DISPPARAMS takes arguments last first: for a, b, c on the stack with first 0 and count 3, a goes
// to slot 2 and c to slot 0. The slots start zeroed, which is VT_EMPTY.
std::vector<VARIANT> reversedArguments(ScriptHeap::State& state, duk_context* context, duk_idx_t first, duk_idx_t count) {
  std::vector<VARIANT> arguments(static_cast<std::size_t>(count));
  for (duk_idx_t i = 0; i < count; ++i) toVariant(state, context, first + i, &arguments[count - 1 - i]);
  return arguments;
}

// The member name of a trap's key: the engine hands keys over uncoerced, so an index
// (frames[1]) arrives as a number and names the member "1". Nothing for symbols.
std::optional<std::string> keyName(duk_context* context, duk_idx_t index) {
  if (duk_is_number(context, index)) {
    // duk_to_string converts in place, so a copy is converted and the trap's own argument stays a
    // number.
    duk_dup(context, index);
    std::string name = duk_to_string(context, -1);
    duk_pop(context);
    return name;
  }
  // The engine stores symbols as strings and duk_is_string accepts them, hence the second test.
  if (!duk_is_string(context, index) || duk_is_symbol(context, index)) return std::nullopt;
  return std::string(duk_get_string(context, index));
}

// True for "0" or "12", false for "", "-1" and "1.5".
bool isIndexName(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
}

// The id counts only when this answers true. A failed lookup is an ordinary answer, which each
// trap handles in its own way.
bool memberId(IDispatch* dispatch, const std::string& name, DISPID* id) {
  std::u16string wide = fromEngineText(name);
  LPOLESTR names[] = {wide.data()};
  return SUCCEEDED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, id));
}

// A member that a put makes where the object lets names be added (IDispatchEx, as a window's
// globals are), as the engines of the object model do.
bool ensuredMemberId(IDispatch* dispatch, const std::string& name, DISPID* id) {
  com::ComPtr<IDispatchEx> expandable;
  if (FAILED(dispatch->QueryInterface(IID_PPV_ARGS(expandable.ReleaseAndGetAddressOf())))) return false;
  BSTR wide = SysAllocString(fromEngineText(name).c_str());
  const HRESULT hr = expandable->GetDispID(wide, fdexNameEnsure, id);
  SysFreeString(wide);
  return SUCCEEDED(hr);
}

// A method of a COM object: this function's hidden target and member id say which.
duk_ret_t callMember(duk_context* context) {
  // Declared outside the block so that the argument vector is gone before throwMessage, which does
  // not return and may skip destructors.
  bool ok = false;
  {
    auto& state = stateOf(context);
    // Counted before anything else is pushed, so that it covers just the script's arguments, which
    // start at index 0.
    const duk_idx_t count = duk_get_top(context);
    duk_push_current_function(context);
    duk_get_prop_string(context, -1, kTarget);
    IDispatch* dispatch = dispatchOfTarget(context, -1);
    duk_get_prop_string(context, -2, kMember);
    const auto member = static_cast<DISPID>(duk_get_int(context, -1));
    duk_pop_3(context);
    auto arguments = reversedArguments(state, context, 0, count);
    ok = dispatch != nullptr && invoke(state, context, dispatch, member, DISPATCH_METHOD, arguments, false);
  }
  return ok ? 1 : throwMessage(context);
}

// Tries the member as a property first and offers a function only when that read fails, because
// the name lookup alone does not tell the two apart.
duk_ret_t getTrap(duk_context* context) {
  // (target, key, receiver)
  const auto key = keyName(context, 1);
  if (!key) return 0;
  bool ok = true;
  {
    auto& state = stateOf(context);
    IDispatch* dispatch = dispatchOfTarget(context, 0);
    const std::string& name = *key;
    DISPID member = DISPID_UNKNOWN;
    if (dispatch == nullptr || !memberId(dispatch, name, &member)) {
      if (name != "toString" && name != "valueOf") return 0;
      member = DISPID_VALUE;  // the object's default value stands for its text
    }
    std::vector<VARIANT> none;
    HRESULT read = S_OK;
    // The default value is not read here: the function below fetches it when the script calls
    // toString or valueOf.
    if (member != DISPID_VALUE && invoke(state, context, dispatch, member, DISPATCH_PROPERTYGET, none, false, &read))
      return 1;
    // An exception the object raised (a refused read) reaches the script; any other failure
    // means the member is a method.
    if (read == DISP_E_EXCEPTION) return throwMessage(context);
    // Only a read that was tried has left its message on the stack.
    if (member != DISPID_VALUE) duk_pop(context);
    if (isIndexName(name)) return 0;  // an index past the end reads as undefined, never as a method
    // Each such read makes a new function, so object.f === object.f is false. Its link to the
    // target keeps the COM reference alive even when the script drops the proxy and keeps the
    // function.
    duk_push_c_function(context, callMember, DUK_VARARGS);
    duk_dup(context, 0);
    duk_put_prop_string(context, -2, kTarget);
    duk_push_int(context, member);
    duk_put_prop_string(context, -2, kMember);
  }
  return ok ? 1 : throwMessage(context);
}

duk_ret_t setTrap(duk_context* context) {
  // (target, key, value, receiver)
  const auto key = keyName(context, 1);
  if (!key) return 0;
  bool ok = false;
  {
    auto& state = stateOf(context);
    IDispatch* dispatch = dispatchOfTarget(context, 0);
    DISPID member = DISPID_UNKNOWN;
    if (dispatch != nullptr && (memberId(dispatch, *key, &member) || ensuredMemberId(dispatch, *key, &member))) {
      // The value sits at index 2 and is the put's only argument; the receiver after it is not
      // passed on.
      auto arguments = reversedArguments(state, context, 2, 1);
      ok = invoke(state, context, dispatch, member, DISPATCH_PROPERTYPUT, arguments, true);
    } else {
      duk_push_string(context, "the object has no such property");
    }
  }
  if (!ok) return throwMessage(context);
  // A set trap must answer true, or the engine takes the put as refused.
  duk_push_true(context);
  return 1;
}

// Looks the name up without reading the member. It can be false for toString although getTrap
// offers a function under that name.
duk_ret_t hasTrap(duk_context* context) {
  bool present = false;
  if (const auto key = keyName(context, 1)) {
    IDispatch* dispatch = dispatchOfTarget(context, 0);
    DISPID member;
    present = dispatch != nullptr && memberId(dispatch, *key, &member);
  }
  duk_push_boolean(context, present);
  return 1;
}

// The engine may run a finalizer more than once; the cleared pointer makes a second run do
// nothing. Release comes last, when neither the map nor the target names the object any more.
duk_ret_t finalizeTarget(duk_context* context) {
  auto& state = stateOf(context);
  if (IDispatch* dispatch = dispatchOfTarget(context, 0)) {
    duk_get_prop_string(context, 0, kProxy);
    state.comObjects.erase(duk_get_pointer(context, -1));
    duk_pop(context);
    duk_push_pointer(context, nullptr);
    duk_put_prop_string(context, 0, kDispatch);
    dispatch->Release();
  }
  return 0;
}

// The traps keep no state of their own, so one handler, made on first use and kept in the heap
// stash, serves the proxies of the whole heap.
void pushHandler(duk_context* context) {
  duk_push_heap_stash(context);
  if (!duk_get_prop_string(context, -1, "ombrix.comHandler")) {
    duk_pop(context);
    duk_push_object(context);
    const duk_function_list_entry traps[] = {
        {"get", getTrap, 3}, {"set", setTrap, 4}, {"has", hasTrap, 2}, {nullptr, nullptr, 0}};
    duk_put_function_list(context, -1, traps);
    duk_dup_top(context);
    duk_put_prop_string(context, -3, "ombrix.comHandler");
  }
  duk_remove(context, -2);
}

void pushNewProxy(ScriptHeap::State& state, duk_context* context, IDispatch* object) {
  duk_push_object(context);  // the target holds the reference and releases it when collected
  object->AddRef();
  duk_push_pointer(context, object);
  duk_put_prop_string(context, -2, kDispatch);
  duk_push_c_function(context, finalizeTarget, 1);
  duk_set_finalizer(context, -2);
  // duk_push_proxy consumes a target and a handler; the copy leaves the target on the stack for
  // the steps after it.
  duk_dup_top(context);
  pushHandler(context);
  duk_push_proxy(context, 0);  // [target proxy]
  void* proxy = duk_get_heapptr(context, -1);
  // Stored as a bare pointer, serving only as the key that finalizeTarget erases. A real reference
  // would tie target and proxy into a cycle that reference counting cannot free.
  duk_push_pointer(context, proxy);
  duk_put_prop_string(context, -3, kProxy);
  duk_remove(context, -2);
  state.comObjects[proxy] = object;
}

}  // namespace

// An object that stands for no window gets a new proxy at each push, so two pushes of it are not
// equal in script. A window's proxy is looked up in the stash first, which also keeps it from
// being collected.
void pushComObject(ScriptHeap::State& state, duk_context* context, IDispatch* object) {
  if (object == nullptr) {
    duk_push_null(context);
    return;
  }
  const auto window = state.windowOfComObject.find(object);
  if (window == state.windowOfComObject.end()) return pushNewProxy(state, context, object);
  const std::string key = windowProxyKey(window->second);
  duk_push_heap_stash(context);
  if (!duk_get_prop_lstring(context, -1, key.data(), key.size())) {
    duk_pop(context);
    pushNewProxy(state, context, object);
    duk_dup_top(context);
    duk_put_prop_lstring(context, -3, key.data(), key.size());
  }
  duk_remove(context, -2);
}

// The search goes by address and so triggers no trap. The result is borrowed; a caller that keeps
// it needs its own reference.
IDispatch* comObjectAt(ScriptHeap::State& state, duk_context* context, duk_idx_t index) {
  const auto it = state.comObjects.find(duk_get_heapptr(context, index));
  return it == state.comObjects.end() ? nullptr : it->second;
}

}  // namespace ombrix::host::script
