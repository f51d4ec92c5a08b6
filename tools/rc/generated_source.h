// The C++ source that carries a compiled resource directory into a module. By default it
// places the directory in the module's resource section and enters it for the module at
// load time; with a function name it defines instead `std::vector<unsigned char> name()`
// answering the directory (for the resources of a built-in module).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::rc {

std::string GeneratedSource(const std::vector<BYTE>& directory, const std::filesystem::path& script,
                            const std::string& functionName);
// A make-style dependency list for build tools.
std::string DependencyFile(const std::filesystem::path& output, const std::vector<std::filesystem::path>& inputs);

}  // namespace ombrix::rc
