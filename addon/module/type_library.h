// The module's type library, read from its "TYPELIB" resource 1 on first use; the dual
// interfaces of the module's classes are served from it.
#pragma once

#include "platform/com/type_library.h"

extern ombrix::com::ModuleTypeLibrary g_typeLibrary;
