// The module whose resources the framework's classes load (dialog templates, bitmaps, menus,
// strings): nullptr, the executable, until the module's start-up names itself.
#pragma once

#include "platform/base/types.h"

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resources);
