// The add-on module built beside the ombrix program: ../lib/libombrix.so from its folder.
#pragma once

#include <filesystem>

namespace ombrix::cli {

std::filesystem::path DefaultAddonModule();

}  // namespace ombrix::cli
