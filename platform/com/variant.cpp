/*
 * Initialises, clears and copies VARIANTs so that each copy holds its own string, array or
 * interface reference. Both copy functions end in CopyOwned, which overwrites its target without
 * releasing anything, so the target must be fresh or cleared first. For a by-reference source,
 * VariantCopyInd first reads the value through Dereference; that value is only borrowed, so it is
 * copied and not cleared.
 */
#include "platform/com/variant.h"

#include <cstring>

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"
#include "platform/com/variant_types.h"

namespace ombrix::com {
namespace {

// Copies what source holds into dest, which holds nothing that needs releasing.
HRESULT CopyOwned(VARIANT* dest, const VARIANT& source) {
  // The member-wise copy is already complete for numbers and by-reference pointers; the cases
  // below replace or reference only what has an owner. dest is written last, so a failed
  // allocation leaves it untouched.
  VARIANT copy = source;
  switch (source.vt) {
    case VT_BSTR:
      if (source.bstrVal) {
        // Copying by byte length keeps embedded nulls and an odd trailing byte.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source.bstrVal), SysStringByteLen(source.bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      if (source.punkVal) source.punkVal->AddRef();
      break;
    default:
      if (source.vt & VT_ARRAY && !(source.vt & VT_BYREF)) {
        copy.parray = nullptr;
        if (source.parray) {
          HRESULT hr = SafeArrayCopy(source.parray, &copy.parray);
          if (FAILED(hr)) return hr;
        }
      }
      break;
  }
  *dest = copy;
  return S_OK;
}

// The value a by-reference variant points at, as a variant of the base type (not owned).
HRESULT Dereference(const VARIANT& source, VARIANT* value) {
  const VARTYPE target = source.vt & ~VT_BYREF;
  if (!source.byref) return E_INVALIDARG;
  if (target == VT_VARIANT) {
    // Only one level of indirection is followed.
    if (source.pvarVal->vt & VT_BYREF) return E_INVALIDARG;
    *value = *source.pvarVal;
    return S_OK;
  }
  VARIANT result;
  result.vt = target;
  if (target & VT_ARRAY) {
    result.parray = *source.pparray;
  } else {
    // All union members start at the same address, so copying the type's size into llVal fills the
    // member that matches target.
    std::memcpy(&result.llVal, source.byref, ValueSize(target));
  }
  *value = result;
  return S_OK;
}

}  // namespace
}  // namespace ombrix::com

void VariantInit(VARIANTARG* variant) {
  if (variant) *variant = VARIANT{};
}

HRESULT VariantClear(VARIANTARG* variant) {
  if (!variant) return E_INVALIDARG;
  if (!ombrix::com::IsValidVariantType(variant->vt)) return DISP_E_BADVARTYPE;
  if (!(variant->vt & VT_BYREF)) {
    if (variant->vt & VT_ARRAY) {
      HRESULT hr = SafeArrayDestroy(variant->parray);
      if (FAILED(hr)) return hr;
    } else if (variant->vt == VT_BSTR) {
      SysFreeString(variant->bstrVal);
    } else if ((variant->vt == VT_UNKNOWN || variant->vt == VT_DISPATCH) && variant->punkVal) {
      variant->punkVal->Release();
    }
  }
  *variant = VARIANT{};
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  // Clearing dest would otherwise destroy the source before it is copied.
  if (dest == source) return S_OK;
  if (!ombrix::com::IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  return ombrix::com::CopyOwned(dest, *source);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (!ombrix::com::IsValidVariantType(source->vt)) return DISP_E_BADVARTYPE;
  if (!(source->vt & VT_BYREF)) return VariantCopy(dest, source);
  VARIANT value;
  HRESULT hr = ombrix::com::Dereference(*source, &value);
  if (FAILED(hr)) return hr;
  VARIANT copy;
  hr = ombrix::com::CopyOwned(&copy, value);
  if (FAILED(hr)) return hr;
  // The source may be dest itself: clear it only once its value is copied.
  hr = VariantClear(dest);
  if (FAILED(hr)) {
    // dest kept its old value, so the finished copy has no other owner and must be released here.
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}
