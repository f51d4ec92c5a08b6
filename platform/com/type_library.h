// Type libraries read from interface-definition source (typelib_source.h): from text, or
// from a module's "TYPELIB" resource whose data is that text. ModuleTypeLibrary loads a
// module's library once, on first use, for the dispatch helper and GetTypeInfo.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "platform/com/com_ptr.h"
#include "platform/com/type_info.h"
#include "platform/com/typelib_source.h"

namespace ombrix::com {

// TYPE_E_CANTLOADLIBRARY for source that does not parse; *error (when given) then names
// the line and the fault.
HRESULT LoadTypeLibFromSource(std::string_view source, ITypeLib** library, TypeLibrarySourceError* error = nullptr);

// The library in the module's "TYPELIB" resource resourceId; TYPE_E_CANTLOADLIBRARY when the
// module has no such resource or its source does not parse (*error then says why).
HRESULT LoadTypeLibFromResource(HMODULE module, WORD resourceId, ITypeLib** library,
                                TypeLibrarySourceError* error = nullptr);

// The description behind a library that this platform loaded; null for any other.
std::shared_ptr<const LibraryDescription> DescriptionOf(ITypeLib* library);

// Constant-initialised, so a module can define one at namespace scope:
//   constinit ombrix::com::ModuleTypeLibrary g_typeLibrary(&LoadOurTypeLibrary);
class ModuleTypeLibrary {
 public:
  using Loader = HRESULT (*)(ITypeLib** library);

  constexpr explicit ModuleTypeLibrary(Loader loader) : m_loader(loader) {}
  ModuleTypeLibrary(const ModuleTypeLibrary&) = delete;
  ModuleTypeLibrary& operator=(const ModuleTypeLibrary&) = delete;

  // The library, loaded on the first call; every later call answers the same library or
  // the same failure.
  HRESULT Get(ComPtr<ITypeLib>* library);
  HRESULT GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info);
  // The description of one of its interfaces, kept alive by the returned pointer.
  HRESULT GetInterface(REFIID iid, std::shared_ptr<const InterfaceDescription>* description);

 private:
  Loader m_loader;
  std::once_flag m_once;
  HRESULT m_result = E_UNEXPECTED;
  ComPtr<ITypeLib> m_library;
};

}  // namespace ombrix::com
