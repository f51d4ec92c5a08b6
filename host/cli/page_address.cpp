/*
 * Passes text with "://" or an about: prefix through unchanged, and turns an existing regular
 * file's path into an absolute file: address.
 */
#include "host/cli/page_address.h"

#include <filesystem>

namespace ombrix::cli {

std::optional<std::string> PageAddress(const std::string& page) {
  if (page.find("://") != std::string::npos || page.starts_with("about:")) return page;
  std::error_code error;
  const auto path = std::filesystem::absolute(page, error);
  if (error || !std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return "file://" + path.string();
}

}  // namespace ombrix::cli
