/*
 * Supplies the module's global type library with a loader that reads resource 1 of type TYPELIB
 * and hands its contents on as source.
 */
#include "module/type_library.h"

#include <string_view>

#include "module/module_helpers.h"
#include "platform/base/resource.h"

namespace {

HRESULT LoadModuleTypeLibrary(ITypeLib** library) {
  HMODULE module = GetAddonModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), u"TYPELIB");
  if (!found) return TYPE_E_CANTLOADLIBRARY;
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return TYPE_E_CANTLOADLIBRARY;
  // The resource's own size bounds the view, so the data needs no terminating null.
  const std::string_view source(static_cast<const char*>(data), SizeofResource(module, found));
  return ombrix::com::LoadTypeLibFromSource(source, library);
}

}  // namespace

ombrix::com::ModuleTypeLibrary g_typeLibrary(LoadModuleTypeLibrary);
