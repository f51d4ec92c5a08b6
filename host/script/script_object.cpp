/*
 * Makes objects of the script engine usable by COM callers through IDispatch. wrap stores the
 * value in the engine's heap stash under a new key, which keeps it from garbage collection until
 * the wrapper is destroyed, and push fetches it back by that key. GetIDsOfNames numbers names in
 * m_names and Invoke resolves ids from the same list, so a named member first needs an id from the
 * same wrapper. Script errors come back as DISP_E_EXCEPTION.
 */
#include "host/script/script_object.h"

#include <algorithm>

#include "host/script/engine_calls.h"
#include "host/script/engine_text.h"
#include "host/script/host_com_module.h"
#include "host/script/variant_bridge.h"
#include "platform/com/safearray.h"

namespace ombrix::host::script {
namespace {

// Pushes the positional arguments in call order (DISPPARAMS holds them reversed).
duk_idx_t pushArguments(ScriptHeap::State& state, duk_context* context, const DISPPARAMS* params) {
  if (params == nullptr) return 0;
  // Named arguments fill the front of rgvarg: with cArgs 3 and cNamedArgs 1, rgvarg[2] and then
  // rgvarg[1] are pushed and rgvarg[0] is left out.
  const UINT positional = params->cArgs - params->cNamedArgs;
  for (UINT i = 0; i < positional; ++i) pushVariant(state, context, params->rgvarg[params->cArgs - 1 - i]);
  return static_cast<duk_idx_t>(positional);
}

// The error at the top as the exception of a failed Invoke.
HRESULT exceptionFromTop(duk_context* context, EXCEPINFO* exception) {
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    exception->scode = E_FAIL;
    const std::u16string text = fromEngineText(duk_safe_to_string(context, -1));
    exception->bstrSource = SysAllocString(u"JavaScript");
    exception->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  return DISP_E_EXCEPTION;
}

// Needs the object at the top of the stack. A failed read of length leaves the error there, which
// Invoke passes to exceptionFromTop.
HRESULT elementsOf(ScriptHeap::State& state, duk_context* context, VARIANT* result) {
  // [object]
  duk_dup_top(context);
  duk_push_string(context, "length");
  if (!safeGetProperty(context)) return DISP_E_EXCEPTION;
  const duk_uint_t length = duk_to_uint32(context, -1);
  duk_pop(context);
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, length);
  if (array == nullptr) return E_OUTOFMEMORY;
  for (duk_uint_t i = 0; i < length; ++i) {
    duk_dup_top(context);
    duk_push_uint(context, i);
    VARIANT element;
    if (safeGetProperty(context)) toVariant(state, context, -1, &element);
    duk_pop(context);
    LONG index = static_cast<LONG>(i);
    // SafeArrayPutElement stores its own copy, so the local element is cleared on each round.
    SafeArrayPutElement(array, &index, &element);
    VariantClear(&element);
  }
  if (result != nullptr) {
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = array;
  } else {
    SafeArrayDestroy(array);
  }
  return S_OK;
}

}  // namespace

ScriptObject::ScriptObject(ScriptHeap::State& state, std::string stashKey)
    : m_state(state), m_lifetime(state.lifetime), m_stashKey(std::move(stashKey)) {}

ScriptObject::~ScriptObject() {
  // Once the lifetime has expired, m_state refers to a heap that no longer exists and must not be
  // touched.
  if (!alive()) return;
  m_state.scriptObjects.erase(this);
  duk_context* context = m_state.context;
  duk_push_heap_stash(context);
  duk_del_prop_string(context, -1, m_stashKey.c_str());
  duk_pop(context);
}

IDispatch* ScriptObject::wrap(ScriptHeap::State& state, duk_context* context, duk_idx_t index) {
  // A negative index would shift with the push of the stash: -1 would then mean the stash itself.
  index = duk_normalize_index(context, index);
  // Each wrap gets its own key, so two wrappers of one object can be released independently.
  const std::string key = "ombrix.ref." + std::to_string(state.nextReference++);
  duk_push_heap_stash(context);
  duk_dup(context, index);
  duk_put_prop_string(context, -2, key.c_str());
  duk_pop(context);
  ombrix::com::ComPtr<ombrix::com::ComObject<ScriptObject>> object;
  if (FAILED(ombrix::com::ComObject<ScriptObject>::Create(hostComModule(), &object, state, key))) return nullptr;
  state.scriptObjects.insert(object.Get());
  return object.Detach();
}

bool ScriptObject::push(duk_context* context) const {
  if (!alive()) return false;
  duk_push_heap_stash(context);
  duk_get_prop_string(context, -1, m_stashKey.c_str());
  duk_remove(context, -2);
  return true;
}

HRESULT ScriptObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ScriptObject::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) {
  if (typeInfo != nullptr) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT ScriptObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  if (!alive()) return E_UNEXPECTED;
  // Only the first name is looked up as a member. Further names stay unknown, and the call then
  // answers DISP_E_UNKNOWNNAME even when ids[0] is valid.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const std::u16string name(names[0]);
  duk_context* context = m_state.context;
  push(context);
  const std::string key = toEngineText(name);
  duk_push_lstring(context, key.data(), key.size());
  const bool present = safeHasProperty(context) && duk_get_boolean(context, -1);
  duk_pop(context);
  if (!present) {
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  // A name keeps its id for the wrapper's life, as entries are only appended. Ids start at 1
  // because 0 is DISPID_VALUE: the first two names get 1 and 2, and asking for the first again
  // gives 1.
  auto it = std::find(m_names.begin(), m_names.end(), name);
  if (it == m_names.end()) it = m_names.insert(m_names.end(), name);
  ids[0] = static_cast<DISPID>(it - m_names.begin()) + 1;
  return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT ScriptObject::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, UINT*) {
  if (!alive()) return E_UNEXPECTED;
  if (result != nullptr) VariantInit(result);
  duk_context* context = m_state.context;
  EngineEntry entry(m_state);
  // entry has already counted this call, so a depth of 1 means that no other engine call surrounds
  // it.
  const bool outermost = m_state.entryDepth == 1;
  const duk_idx_t top = duk_get_top(context);
  push(context);  // [object]
  HRESULT hr = S_OK;
  bool failed = false;
  if (member == kDispidArrayElements) {
    hr = elementsOf(m_state, context, result);
    // Only this result leaves an error on the stack; E_OUTOFMEMORY goes back unchanged.
    failed = hr == DISP_E_EXCEPTION;
  } else if (member == DISPID_VALUE) {
    if ((flags & DISPATCH_METHOD) && duk_is_callable(context, -1)) {
      duk_push_undefined(context);
      failed = duk_pcall_method(context, pushArguments(m_state, context, params)) != DUK_EXEC_SUCCESS;
      if (!failed && result != nullptr) toVariant(m_state, context, -1, result);
    } else if (result != nullptr) {
      const std::u16string text = fromEngineText(duk_safe_to_string(context, -1));
      result->vt = VT_BSTR;
      result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
  } else if (member < 1 || static_cast<std::size_t>(member) > m_names.size()) {
    hr = DISP_E_MEMBERNOTFOUND;
  } else {
    const std::string key = toEngineText(m_names[member - 1]);
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (params == nullptr || params->cArgs == 0) {
        hr = DISP_E_PARAMNOTOPTIONAL;
      } else {
        duk_push_lstring(context, key.data(), key.size());
        // The new value is the named argument of a property put, and named arguments come first in
        // rgvarg.
        pushVariant(m_state, context, params->rgvarg[0]);
        failed = !safePutProperty(context);
      }
    } else {
      duk_dup_top(context);
      duk_push_lstring(context, key.data(), key.size());
      failed = !safeGetProperty(context);  // [object value]
      // A method call on a member that is not callable answers its value and ignores the
      // arguments.
      if (!failed && (flags & DISPATCH_METHOD) && duk_is_callable(context, -1)) {
        duk_swap_top(context, -2);  // [function object]
        failed = duk_pcall_method(context, pushArguments(m_state, context, params)) != DUK_EXEC_SUCCESS;
      }
      if (!failed && result != nullptr) toVariant(m_state, context, -1, result);
    }
  }
  if (failed) {
    // An inner failure is not reported here, since the surrounding script may still handle it.
    // Reporting comes first because exceptionFromTop turns the error into a string in place.
    if (outermost) reportError(m_state, context, false);
    hr = exceptionFromTop(context, exception);
  }
  duk_set_top(context, top);
  return hr;
}

}  // namespace ombrix::host::script
