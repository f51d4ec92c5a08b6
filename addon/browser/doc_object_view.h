// The browser's document view window ("Shell DocObject View") below a frame window, found
// depth first in the system's child order; at most 101 children are examined per window.
#pragma once

#include "platform/base/types.h"

HWND FindDocObjectView(HWND parent);
