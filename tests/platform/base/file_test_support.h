// Small helpers of the file tests: whole-file reading and Windows-form paths of host paths.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/drive_map.h"

namespace ombrix::test {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteAll(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::u16string WindowsPath(const std::filesystem::path& path) { return ombrix::WindowsPathFromHostPath(path); }

}  // namespace ombrix::test
