// Reads resource directories (resource_format.h) from memory. Malformed parts are skipped,
// never read beyond their bounds.
#pragma once

#include <span>
#include <vector>

#include "platform/base/resource_format.h"

namespace ombrix::resources {

struct ResourceView {
  const DirectoryEntry* entry;  // stands for the resource as its HRSRC
  ResourceKey type;
  ResourceKey name;
  WORD language;
  std::span<const BYTE> data;
};

// Every resource of the directories that follow each other in the data.
std::vector<ResourceView> ReadDirectories(std::span<const BYTE> data);

// A type or name argument of the API: a number as MAKEINTRESOURCE, "#123", or a name.
ResourceKey KeyFromArgument(LPCWSTR argument);

}  // namespace ombrix::resources
