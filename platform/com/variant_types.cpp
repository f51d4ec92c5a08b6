/*
 * Keeps one table of storage sizes for the supported variant types and derives from it which
 * types, plain or flagged, count as valid.
 */
#include "platform/com/variant_types.h"

#include "platform/com/dispatch.h"
#include "platform/com/safearray.h"

namespace ombrix::com {

std::size_t ValueSize(VARTYPE base) {
  switch (base) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_R8:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
    case VT_CY:
      return 8;
    case VT_BSTR:
      return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(IUnknown*);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

// VT_EMPTY and VT_NULL are named because their size is 0. VT_VARIANT has a size but is refused: it
// is valid only behind VT_ARRAY or VT_BYREF.
bool IsValidBaseType(VARTYPE base) { return base == VT_EMPTY || base == VT_NULL || (base != VT_VARIANT && ValueSize(base) != 0); }

bool IsValidVariantType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  const VARTYPE flags = vt & ~VT_TYPEMASK;
  if (flags & ~(VT_ARRAY | VT_BYREF)) return false;
  if (flags == 0) return IsValidBaseType(base);
  // An array of, or a reference to, a type without a value has nothing to store.
  if (base == VT_EMPTY || base == VT_NULL) return false;
  if (flags & VT_ARRAY) return base == VT_VARIANT || IsValidBaseType(base);
  return base == VT_VARIANT || IsValidBaseType(base);
}

}  // namespace ombrix::com
