// How a module's compiled resources reach the platform. The resource compiler's generated
// source places the module's resource directory in the section kResourceSectionName (so that
// it can be read from a file that is not loaded) and holds one ModuleResources object, whose
// construction enters the directory for the module that contains it.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::kernel {

inline constexpr const char* kResourceSectionName = "ombrix_resources";

class ModuleResources {
 public:
  ModuleResources(const BYTE* directory, std::size_t size);
  ~ModuleResources();
  ModuleResources(const ModuleResources&) = delete;
  ModuleResources& operator=(const ModuleResources&) = delete;

 private:
  HMODULE m_module;
  std::span<const BYTE> m_directory;
};

// The directories entered for the mapped module at that base.
std::vector<std::span<const BYTE>> RegisteredResources(HMODULE module);

}  // namespace ombrix::kernel
