// Full key paths as people write them: a hive's name (HKEY_CURRENT_USER, or HKCU, HKLM, HKCR;
// any case) and the path below it, e.g. "HKEY_CURRENT_USER\Software\Brastel".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"

namespace ombrix::registry {

struct RegistryKeyPath {
  HKEY hive = nullptr;
  std::u16string subkey;  // empty for the hive itself
};

std::optional<RegistryKeyPath> ParseRegistryKeyPath(std::u16string_view text);
// The hive's full name; empty for a handle that is no hive.
std::u16string_view HiveName(HKEY hive);
std::u16string FullKeyPath(const RegistryKeyPath& path);

}  // namespace ombrix::registry
