// The resource directory: how a module's resources are laid out in its resource section
// (and in the resource data of a built-in module). Little-endian, every part 4-aligned:
//
//   DirectoryHeader                    magic, total size in bytes, number of entries
//   DirectoryEntry[count]              type, name, language, offset and size of the data
//   names and data                     a name is a WORD length and that many UTF-16 units
//
// A type or name field holds a number (below 0x10000) or, with kNamedKey set, the offset of
// a name from the header. Offsets count from the header. Several directories may follow
// each other, each starting 16-aligned (zero bytes in between).
#pragma once

#include <string>

#include "platform/base/types.h"

namespace ombrix::resources {

inline constexpr char kDirectoryMagic[8] = {'O', 'M', 'B', 'X', 'R', 'S', 'C', '1'};
inline constexpr DWORD kNamedKey = 0x80000000;
inline constexpr std::size_t kDirectoryAlignment = 16;

struct DirectoryHeader {
  char magic[8];
  DWORD size;
  DWORD count;
};

struct DirectoryEntry {
  DWORD type;
  DWORD name;
  DWORD language;
  DWORD offset;
  DWORD size;
};

static_assert(sizeof(DirectoryHeader) == 16 && sizeof(DirectoryEntry) == 20);

// Languages as resource entries hold them: the primary language in the low ten bits.
constexpr WORD MakeLanguage(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
inline constexpr WORD kEnglishUnitedStates = MakeLanguage(0x09, 0x01);

// A resource type or name: a number, or a name compared without case.
struct ResourceKey {
  WORD id = 0;
  std::u16string name;

  static ResourceKey Number(WORD id) { return {id, {}}; }
  static ResourceKey Named(std::u16string name) { return {0, std::move(name)}; }
  bool IsNamed() const { return !name.empty(); }
  bool operator==(const ResourceKey& other) const;
};

}  // namespace ombrix::resources
