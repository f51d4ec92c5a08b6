// Facts about variant types shared by the VARIANT and SAFEARRAY code.
#pragma once

#include <cstddef>

#include "platform/com/variant.h"

namespace ombrix::com {

// The storage size of a value of a base type (no flags), or 0 for a type that has no value
// of its own (VT_EMPTY, VT_NULL) or is not supported.
std::size_t ValueSize(VARTYPE base);
// Whether a base type (no flags) is one that a VARIANT may hold.
bool IsValidBaseType(VARTYPE base);
// Whether vt, with its flags, is a type that a VARIANT may hold.
bool IsValidVariantType(VARTYPE vt);

}  // namespace ombrix::com
