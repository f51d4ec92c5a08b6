/*
 * Binds the shared type library object to a loader that works on the add-on's own module.
 */
#include "addon/module/type_library.h"

#include "addon/module/module_helpers.h"

namespace {
HRESULT LoadModuleTypeLibrary(ITypeLib** library) {
  return ombrix::com::LoadTypeLibFromResource(GetAddonModule(), 1, library);
}
}  // namespace

ombrix::com::ModuleTypeLibrary g_typeLibrary(LoadModuleTypeLibrary);
