/*
 * Converts values both ways between a Duktape stack and COM VARIANTs. pushVariant puts the script
 * form on the stack and calls itself for array elements, by-reference variants and values it first
 * turns into text; toVariant fills a VARIANT from a stack slot. Both look for an object's original
 * form before making a wrapper, so an object that crosses over and back keeps its identity. The
 * heap state handed along supplies the known script objects and the optional node hooks.
 */
#include "host/script/variant_bridge.h"

#include <cmath>
#include <limits>

#include "host/script/com_object_proxy.h"
#include "host/script/engine_text.h"
#include "host/script/script_object.h"
#include "platform/com/safearray.h"

namespace ombrix::host::script {
namespace {

// Copies the first dimension only. A null array, or one whose bounds can't be read, leaves an
// empty script array on the stack, so the caller still finds one value there.
void pushArray(ScriptHeap::State& state, duk_context* context, SAFEARRAY* array) {
  duk_push_array(context);
  LONG lower = 0, upper = -1;
  if (array == nullptr || FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    return;
  }
  for (LONG i = lower; i <= upper; ++i) {
    VARIANT element;
    LONG index = i;
    if (SUCCEEDED(SafeArrayGetElement(array, &index, &element))) {
      pushVariant(state, context, element);
      // SafeArrayGetElement hands out a copy, whose string or reference must be released here once
      // pushed.
      VariantClear(&element);
    } else {
      duk_push_undefined(context);
    }
    // Script arrays start at zero whatever the lower bound: bounds 1 to 3 fill indexes 0 to 2.
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i - lower));
  }
}

void pushString(duk_context* context, std::u16string_view text) {
  const std::string bytes = toEngineText(text);
  duk_push_lstring(context, bytes.data(), bytes.size());
}

}  // namespace

ScriptHeap::State& stateOf(duk_context* context) {
  duk_memory_functions functions;
  duk_get_memory_functions(context, &functions);
  // This holds only for heaps created with their State as the user data of the memory functions;
  // on another heap the cast would give a wrong object.
  return *static_cast<ScriptHeap::State*>(functions.udata);
}

void pushVariant(ScriptHeap::State& state, duk_context* context, const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: duk_push_undefined(context); return;
    case VT_NULL: duk_push_null(context); return;
    case VT_BOOL: duk_push_boolean(context, value.boolVal != VARIANT_FALSE); return;
    case VT_I1: duk_push_int(context, value.cVal); return;
    case VT_UI1: duk_push_uint(context, value.bVal); return;
    case VT_I2: duk_push_int(context, value.iVal); return;
    case VT_UI2: duk_push_uint(context, value.uiVal); return;
    case VT_I4: case VT_INT: duk_push_int(context, value.lVal); return;
    case VT_UI4: case VT_UINT: duk_push_uint(context, value.ulVal); return;
    // A double is exact for integers up to 2^53 only, so larger 64-bit values may be rounded:
    // 9007199254740993 arrives as 9007199254740992.
    case VT_I8: duk_push_number(context, static_cast<double>(value.llVal)); return;
    case VT_UI8: duk_push_number(context, static_cast<double>(value.ullVal)); return;
    case VT_R4: duk_push_number(context, value.fltVal); return;
    case VT_R8: case VT_DATE: duk_push_number(context, value.dblVal); return;
    // A null BSTR counts as an empty string. The length comes from the BSTR itself, so embedded
    // null characters are kept.
    case VT_BSTR: pushString(context, value.bstrVal ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)) : u""); return;
    case VT_DISPATCH: case VT_UNKNOWN: {
      ombrix::com::ComPtr<IDispatch> dispatch;
      if (value.punkVal != nullptr) value.punkVal->QueryInterface(dispatch.ReleaseAndGetAddressOf());
      if (!dispatch) {
        // Both a null pointer and an object without IDispatch end here.
        duk_push_null(context);
      } else if (state.scriptObjects.contains(dispatch.Get())) {
        // The cast is valid only because the set has just confirmed that this pointer is a
        // ScriptObject. Pushing the original keeps a script from seeing its own object through a
        // COM proxy.
        static_cast<ScriptObject*>(dispatch.Get())->push(context);
      } else if (!(state.comToNode && state.comToNode(context, dispatch.Get()))) {
        pushComObject(state, context, dispatch.Get());
      }
      return;
    }
    case VT_ARRAY | VT_VARIANT: pushArray(state, context, value.parray); return;
    case VT_BYREF | VT_VARIANT:
      if (value.pvarVal != nullptr) return pushVariant(state, context, *value.pvarVal);
      duk_push_undefined(context);
      return;
    default: {
      VARIANT text;
      if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR))) {
        // The converted value is a VT_BSTR, so this call goes one level deep and no further.
        pushVariant(state, context, text);
        VariantClear(&text);
      } else {
        duk_push_undefined(context);
      }
    }
  }
}

void toVariant(ScriptHeap::State& state, duk_context* context, duk_idx_t index, VARIANT* value) {
  // Starts as VT_EMPTY, which is what undefined and unhandled types keep. Earlier contents are not
  // released, so the caller must pass a VARIANT that owns nothing.
  VariantInit(value);
  switch (duk_get_type(context, index)) {
    case DUK_TYPE_NULL: value->vt = VT_NULL; return;
    case DUK_TYPE_BOOLEAN:
      value->vt = VT_BOOL;
      value->boolVal = duk_get_boolean(context, index) ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case DUK_TYPE_NUMBER: {
      const double number = duk_get_number(context, index);
      // Negative zero stays a double because a LONG would lose its sign. So 3.0 becomes VT_I4,
      // while -0.0, 0.5, NaN and 2147483648 become VT_R8; infinity passes this test but fails the
      // range check.
      const bool integral = std::trunc(number) == number && !(number == 0 && std::signbit(number));
      if (integral && number >= std::numeric_limits<LONG>::min() && number <= std::numeric_limits<LONG>::max()) {
        value->vt = VT_I4;
        value->lVal = static_cast<LONG>(number);
      } else {
        value->vt = VT_R8;
        value->dblVal = number;
      }
      return;
    }
    case DUK_TYPE_STRING: {
      duk_size_t length = 0;
      const char* bytes = duk_get_lstring(context, index, &length);
      const std::u16string text = fromEngineText(std::string_view(bytes, length));
      value->vt = VT_BSTR;
      value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return;
    }
    case DUK_TYPE_OBJECT:
      if (IDispatch* object = comObjectAt(state, context, index)) {
        // The caller's VariantClear will release one reference, so a borrowed pointer needs its
        // own. The two branches below store their pointers as they come, relying on nodeToCom and
        // wrap to hand over a reference.
        object->AddRef();
        value->vt = VT_DISPATCH;
        value->pdispVal = object;
      } else if (IDispatch* node = state.nodeToCom ? state.nodeToCom(context, index) : nullptr) {
        value->vt = VT_DISPATCH;
        value->pdispVal = node;
      } else if (IDispatch* wrapper = ScriptObject::wrap(state, context, index)) {
        value->vt = VT_DISPATCH;
        value->pdispVal = wrapper;
      }
      return;
    default:
      return;  // undefined, and values that COM has no form for
  }
}

}  // namespace ombrix::host::script
