// The resource compiler: a resource script and what it includes and names, compiled into
// one resource directory (platform/base/resource_format.h).
#pragma once

#include <filesystem>
#include <vector>

#include "platform/base/types.h"
#include "tools/rc/compile_error.h"
#include "tools/rc/source_files.h"

namespace ombrix::rc {

struct CompileResult {
  std::vector<BYTE> directory;
  std::vector<std::filesystem::path> dependencies;  // every file read
};

// Throws CompileError (file and line of the fault) when the script is wrong.
CompileResult Compile(const std::filesystem::path& script, const std::vector<std::filesystem::path>& includeDirectories,
                      SourceFiles& files);

}  // namespace ombrix::rc
