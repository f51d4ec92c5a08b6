/*
 * Checks the directory of an icon file and splits it into images and shortened entries, then
 * rebuilds the entries as a group resource. ReadIconFile fills images and entries in step, so the
 * same index in both belongs to the same picture. Group relies on that order: the caller must
 * number the images consecutively from the firstId it passes.
 */
#include "tools/rc/icon_file.h"

#include <cstring>

namespace ombrix::rc {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kEntryFieldsBeforeOffset = 12;  // size, colours, planes, bits, bytes

// Reads little-endian, so 34 12 gives 0x1234; the caller must have checked the length.
WORD WordAt(const std::string& bytes, std::size_t at) {
  return static_cast<WORD>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

DWORD DwordAt(const std::string& bytes, std::size_t at) { return WordAt(bytes, at) | (DWORD{WordAt(bytes, at + 2)} << 16); }

}  // namespace

std::vector<BYTE> IconResources::Group(WORD firstId) const {
  std::vector<BYTE> group = {0, 0, 1, 0, static_cast<BYTE>(entries.size()), static_cast<BYTE>(entries.size() >> 8)};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    group.insert(group.end(), entries[i].begin(), entries[i].end());
    // A 2-byte id replaces the 4-byte file offset: two images from id 5 on get 5 and 6.
    const auto id = static_cast<WORD>(firstId + i);
    group.push_back(static_cast<BYTE>(id));
    group.push_back(static_cast<BYTE>(id >> 8));
  }
  return group;
}

std::optional<IconResources> ReadIconFile(const std::string& bytes, std::string& error) {
  if (bytes.size() < kHeaderSize || WordAt(bytes, 0) != 0 || WordAt(bytes, 2) != 1) {
    error = "not an icon file";
    return std::nullopt;
  }
  const WORD count = WordAt(bytes, 4);
  if (count == 0 || bytes.size() < kHeaderSize + count * kEntrySize) {
    error = "icon file directory is cut short";
    return std::nullopt;
  }
  IconResources icon;
  for (WORD i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    const DWORD size = DwordAt(bytes, entry + 8);
    const DWORD offset = DwordAt(bytes, entry + 12);
    // Testing offset first keeps the subtraction from wrapping below zero.
    if (offset > bytes.size() || size > bytes.size() - offset) {
      error = "icon image lies outside the file";
      return std::nullopt;
    }
    icon.entries.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(entry),
                              bytes.begin() + static_cast<std::ptrdiff_t>(entry + kEntryFieldsBeforeOffset));
    icon.images.emplace_back(bytes.begin() + offset, bytes.begin() + offset + size);
  }
  return icon;
}

}  // namespace ombrix::rc
