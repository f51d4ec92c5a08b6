/*
 * Reads the process table from /proc and answers two questions with it: which processes share a
 * group, and which lie below a given one. Both queries scan the table anew, so a result is a
 * snapshot that can be outdated once returned.
 */
#include "tests/host/chromium/chromium_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ombrix::host::chromium {

namespace {

struct ProcessEntry {
  pid_t pid;
  pid_t parent;
  pid_t group;
};

std::vector<ProcessEntry> Processes() {
  std::vector<ProcessEntry> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is then left out.
    if (!std::getline(stat, line)) continue;
    // pid (command) state ppid pgrp ...: the command may hold spaces and parentheses.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    char state = 0;
    ProcessEntry process{std::stoi(name), 0, 0};
    if (fields >> state >> process.parent >> process.group) found.push_back(process);
  }
  return found;
}

}  // namespace

std::vector<pid_t> ProcessesOfGroup(pid_t group) {
  std::vector<pid_t> found;
  for (const ProcessEntry& process : Processes())
    if (process.group == group) found.push_back(process.pid);
  return found;
}

std::vector<pid_t> DescendantsOf(pid_t ancestor) {
  const std::vector<ProcessEntry> all = Processes();
  std::vector<pid_t> found = {ancestor};
  // The list grows while it is walked, hence an index: push_back may invalidate iterators. The
  // ancestor starts the walk and is removed afterwards.
  for (std::size_t next = 0; next < found.size(); ++next)
    for (const ProcessEntry& process : all)
      if (process.parent == found[next]) found.push_back(process.pid);
  found.erase(found.begin());
  return found;
}

}  // namespace ombrix::host::chromium
