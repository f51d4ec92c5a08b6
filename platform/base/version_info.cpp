/*
 * Finds a module's version block and looks up values in it by path. The size and data functions
 * both go through VersionBlockOf, which tries emulated executables, then built-in resources, then
 * the resource section of the host's ELF file. VerQueryValueW works on the caller's copy of the
 * block: it reads the root node and follows the path one key at a time with FindChild, while
 * ReadNode checks that each node stays within its parent.
 */
#include "platform/base/version_info.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/drive_map.h"
#include "platform/base/elf_section.h"
#include "platform/base/executable_version.h"
#include "platform/base/last_error.h"
#include "platform/base/module_resources.h"
#include "platform/base/module_table.h"
#include "platform/base/resource_directory.h"
#include "platform/base/winerror.h"

namespace {

using ombrix::resources::ResourceKey;

constexpr WORD kRtVersion = 16;

std::optional<std::vector<BYTE>> Fail(DWORD error) {
  return ombrix::kernel::FailWith<std::optional<std::vector<BYTE>>>(error, std::nullopt);
}

std::optional<std::vector<BYTE>> ResourceDataOfFile(LPCWSTR fileName) {
  if (auto builtIn = ombrix::kernel::BuiltInResourceData(fileName)) return builtIn;
  const auto path = ombrix::HostPathFromWindowsPath(fileName);
  if (!path) return Fail(ERROR_FILE_NOT_FOUND);
  auto read = ombrix::kernel::ReadElfSection(*path, ombrix::kernel::kResourceSectionName);
  if (read.error) return Fail(read.error);
  // A file without the section gives empty data here and not an error.
  return std::move(read.bytes).value_or(std::vector<BYTE>());
}

std::optional<std::vector<BYTE>> VersionBlockOf(LPCWSTR fileName) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  if (auto emulated = ombrix::kernel::ExecutableVersionInfoFor(fileName)) return emulated;
  const auto data = ResourceDataOfFile(fileName);
  if (!data) return std::nullopt;
  for (const auto& resource : ombrix::resources::ReadDirectories(*data))
    if (resource.type == ResourceKey::Number(kRtVersion)) return std::vector<BYTE>(resource.data.begin(), resource.data.end());
  return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// One node of a version block: its key, value and children, all within the block.
struct VersionNode {
  std::size_t start = 0;
  std::size_t end = 0;
  WORD valueLength = 0;
  WORD type = 0;
  std::u16string key;
  std::size_t value = 0;
  std::size_t children = 0;
};

WORD WordAt(const BYTE* block, std::size_t at) {
  WORD value = 0;
  std::memcpy(&value, block + at, sizeof value);
  return value;
}

// Rounds up to a multiple of 4: 6 becomes 8, and 8 stays.
std::size_t Aligned(std::size_t at) { return (at + 3) & ~std::size_t{3}; }

std::optional<VersionNode> ReadNode(const BYTE* block, std::size_t start, std::size_t limit) {
  if (start + 6 > limit) return std::nullopt;
  VersionNode node;
  node.start = start;
  const WORD length = WordAt(block, start);
  // The minimum covers the three header words and also makes FindChild advance on every step.
  if (length < 6 || start + length > limit) return std::nullopt;
  node.end = start + length;
  node.valueLength = WordAt(block, start + 2);
  node.type = WordAt(block, start + 4);
  std::size_t at = start + 6;
  for (;; at += 2) {
    if (at + 2 > node.end) return std::nullopt;
    const WORD c = WordAt(block, at);
    if (c == 0) break;
    node.key.push_back(c);
  }
  node.value = Aligned(at + 2);
  // Text counts its value in UTF-16 units, so a length of 5 takes 10 bytes; other types count
  // bytes.
  const std::size_t valueBytes = node.type == 1 ? std::size_t{node.valueLength} * 2 : node.valueLength;
  if (node.value + valueBytes > node.end) {
    if (valueBytes != 0) return std::nullopt;
    // A node with no value may end before the aligned position. With a one-letter key and length
    // 10, the value would start at 12, so it is set to 10 and the node has no children.
    node.value = node.end;
  }
  node.children = std::min(Aligned(node.value + valueBytes), node.end);
  return node;
}

// Folds the letters a-z alone; other units must match exactly.
bool SameKey(std::u16string_view a, std::u16string_view b) {
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// Answers nothing both when no child has the key and when a malformed child is met on the way, as
// the position of the next one is then unknown.
std::optional<VersionNode> FindChild(const BYTE* block, const VersionNode& parent, std::u16string_view key) {
  for (std::size_t at = parent.children; at < parent.end;) {
    auto child = ReadNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (SameKey(child->key, key)) return child;
    // The padding after a child is not part of its length.
    at = Aligned(child->end);
  }
  return std::nullopt;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  const auto block = VersionBlockOf(fileName);
  return block ? static_cast<DWORD>(block->size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto block = VersionBlockOf(fileName);
  if (!block) return FALSE;
  // Copies no more than the caller's length; a shorter buffer gets the block's beginning and the
  // call still succeeds.
  std::memcpy(data, block->data(), std::min<std::size_t>(length, block->size()));
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(block);
  // The call carries no size, so the root's own length, the block's first word, is the limit.
  auto node = ReadNode(bytes, 0, WordAt(bytes, 0));
  std::u16string_view path(subBlock);
  while (node && !path.empty()) {
    const std::size_t start = path.find_first_not_of(u'\\');
    // A path of backslashes alone, like an empty one, names the root. A path such as
    // \VarFileInfo\Translation takes two rounds.
    if (start == std::u16string_view::npos) break;
    path.remove_prefix(start);
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    node = FindChild(bytes, *node, path.substr(0, end));
    path.remove_prefix(end);
  }
  // A root without a value counts as not found, while a named node without one succeeds with
  // length 0.
  if (!node || (node->start == 0 && node->valueLength == 0)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<BYTE*>(bytes + node->value);
  // In characters for text and bytes otherwise. The answered pointer leads into the caller's
  // block, so it lasts as long as that block does.
  if (length) *length = node->valueLength;
  return TRUE;
}
