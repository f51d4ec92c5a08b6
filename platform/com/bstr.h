// BSTR, the automation string: UTF-16 text preceded by a 4-byte byte length and followed by
// a NUL, addressed by a pointer to its first character. A null BSTR is the empty text. Its
// length is the prefix, not the first NUL: a BSTR may hold embedded NULs.
#pragma once

#include "platform/base/types.h"
#include "platform/com/guid.h"

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

// A copy of a NUL-terminated text; null for a null text.
BSTR SysAllocString(LPCOLESTR text);
// A string of length characters, copied from text when it is not null (zero-filled otherwise).
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
// A string of byteLength bytes (an odd count allowed), copied from bytes when not null.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT byteLength);
// Replaces *string with a copy of text (text may point into *string); FALSE when out of memory.
INT SysReAllocString(BSTR* string, LPCOLESTR text);
INT SysReAllocStringLen(BSTR* string, LPCOLESTR text, UINT length);
void SysFreeString(BSTR string);
UINT SysStringLen(BSTR string);
UINT SysStringByteLen(BSTR string);
