// Built-in modules: modules that a program provides from its own code under a module name
// (for instance a browser's "ieframe.dll"). Once registered, LoadLibraryW, LoadLibraryExW and
// GetModuleHandleW find them by that name (without case, also as the last component of a
// path), GetProcAddress finds their exports, and the resource functions read their
// resources. They stay until the process ends or they are unregistered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/base/module.h"

namespace ombrix {

struct BuiltInModule {
  std::u16string name;
  std::map<std::string, FARPROC> exports;
  // A resource directory as the resource compiler writes it (resource_format.h); may be empty.
  std::vector<BYTE> resources;
};

// The module's handle; registering a name twice replaces the earlier module.
HMODULE RegisterBuiltInModule(BuiltInModule module);
bool UnregisterBuiltInModule(std::u16string_view name);

}  // namespace ombrix
