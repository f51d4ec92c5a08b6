// Builds resource directories (resource_format.h): the resource compiler writes modules'
// resources with it, and a program builds the resources of its built-in modules with it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/base/resource_format.h"

namespace ombrix::resources {

inline constexpr WORD kRtString = 6;

class DirectoryWriter {
 public:
  // False (and nothing added) when the directory holds that type, name and language already.
  bool Add(const ResourceKey& type, const ResourceKey& name, WORD language, std::vector<BYTE> data);
  // One string of a string table; they are stored in blocks of sixteen (RT_STRING entries
  // named id / 16 + 1). False when the id has a string already.
  bool AddString(WORD id, WORD language, std::u16string_view text);
  std::vector<BYTE> Finish() const;

 private:
  struct Resource {
    ResourceKey type;
    ResourceKey name;
    WORD language;
    std::vector<BYTE> data;
  };
  std::vector<Resource> m_resources;
  std::map<std::pair<WORD, WORD>, std::array<std::optional<std::u16string>, 16>> m_stringBlocks;
};

}  // namespace ombrix::resources
