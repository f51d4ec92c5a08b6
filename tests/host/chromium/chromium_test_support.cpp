#include "tests/host/chromium/chromium_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ombrix::host::chromium {

std::vector<pid_t> ProcessesOfGroup(pid_t group) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (command) state ppid pgrp ...: the command may hold spaces and parentheses.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t parent = 0, processGroup = 0;
    if (fields >> state >> parent >> processGroup && processGroup == group) found.push_back(std::stoi(name));
  }
  return found;
}

}  // namespace ombrix::host::chromium
