// Loading a menu resource whose item texts are replaced by the module's strings with the same
// ids as the items' commands, where such strings exist.
#pragma once

#include "platform/framework/menu.h"

// Nonzero when the menu was loaded and all its items were processed.
int LoadMenuWithStrings(CMenu& menu, UINT menuId);
