/*
 * Keeps a process-wide register of resource directories, keyed by the base address of the module
 * that contains them. A ModuleResources object enters its directory when constructed and removes
 * it when destroyed, and RegisteredResources copies out the list for one module under the same
 * mutex.
 */
#include "platform/base/module_resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace ombrix::kernel {

namespace {

struct Registry {
  std::mutex mutex;
  // A multimap, since one module may register several directories.
  std::multimap<HMODULE, std::span<const BYTE>> directories;
};

Registry& Resources() {
  static Registry registry;
  return registry;
}

HMODULE ModuleContaining(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

}  // namespace

ModuleResources::ModuleResources(const BYTE* directory, std::size_t size)
    : m_module(ModuleContaining(directory)), m_directory(directory, size) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  registry.directories.emplace(m_module, m_directory);
}

ModuleResources::~ModuleResources() {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  auto [first, last] = registry.directories.equal_range(m_module);
  // Matches by the directory's address, so other directories of the same module stay registered.
  auto it = std::find_if(first, last, [&](const auto& entry) { return entry.second.data() == m_directory.data(); });
  if (it != last) registry.directories.erase(it);
}

std::vector<std::span<const BYTE>> RegisteredResources(HMODULE module) {
  auto& registry = Resources();
  std::lock_guard lock(registry.mutex);
  std::vector<std::span<const BYTE>> found;
  auto [first, last] = registry.directories.equal_range(module);
  // The spans are copied, but the bytes still belong to the module.
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

}  // namespace ombrix::kernel
