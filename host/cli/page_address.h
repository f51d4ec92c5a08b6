// What the front ends accept as a page: an address as it is, or a readable file as a file:
// address.
#pragma once

#include <optional>
#include <string>

namespace ombrix::cli {

// Nothing for a file that cannot be read.
std::optional<std::string> PageAddress(const std::string& page);

}  // namespace ombrix::cli
