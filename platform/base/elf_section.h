// Reads one named section from an ELF file on disk, without loading it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::kernel {

struct SectionRead {
  std::optional<std::vector<BYTE>> bytes;  // nothing when the file has no such section
  DWORD error = 0;                         // ERROR_FILE_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ...
};

SectionRead ReadElfSection(const std::filesystem::path& file, std::string_view sectionName);

}  // namespace ombrix::kernel
