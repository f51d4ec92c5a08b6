// The version resource that the process's executable reports. A program standing in for
// another (the host browser for the browser it emulates) gives its executable a version block
// of its own: while one is set, GetFileVersionInfoSizeW and GetFileVersionInfoW answer it for
// the executable's file (the name GetModuleFileNameW(NULL) gives, or any path to that file)
// in place of what the file carries. Process-wide; any thread may set or read it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix {

// block is a VS_VERSIONINFO block (version_block.h builds one).
void SetExecutableVersionInfo(std::vector<BYTE> block);
// The file's own version resource answers again.
void ClearExecutableVersionInfo();

namespace kernel {
// The block set for the executable when fileName names the executable's file.
std::optional<std::vector<BYTE>> ExecutableVersionInfoFor(std::u16string_view fileName);
}  // namespace kernel

}  // namespace ombrix
