// The task allocator: memory that COM calls hand across an interface boundary, freed by
// whichever side receives it.
#pragma once

#include "platform/base/types.h"

LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
void CoTaskMemFree(LPVOID block);
