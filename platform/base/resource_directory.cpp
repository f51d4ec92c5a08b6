/*
 * Turns raw resource bytes into ResourceViews. ReadDirectories finds each directory and checks its
 * size, ReadDirectory checks its entry table, and ReadKey decodes the type and name fields. Keys
 * are copies, but entry pointers and data spans refer to the input, which must outlive the views.
 * KeyFromArgument builds the keys that callers compare with them.
 */
#include "platform/base/resource_directory.h"

#include <cstring>

namespace ombrix::resources {

namespace {

bool ReadKey(std::span<const BYTE> directory, DWORD field, ResourceKey& key) {
  if (!(field & kNamedKey)) {
    if (field > 0xFFFF) return false;
    key = ResourceKey::Number(static_cast<WORD>(field));
    return true;
  }
  const std::size_t offset = field & ~kNamedKey;
  if (offset % 2 || offset + 2 > directory.size()) return false;
  WORD length = 0;
  std::memcpy(&length, directory.data() + offset, sizeof length);
  // A zero length is refused because a ResourceKey with an empty name counts as a number.
  if (length == 0 || offset + 2 + std::size_t{length} * 2 > directory.size()) return false;
  std::u16string name(length, u'\0');
  std::memcpy(name.data(), directory.data() + offset + 2, std::size_t{length} * 2);
  key = ResourceKey::Named(std::move(name));
  return true;
}

// The caller guarantees that the span holds at least a header and starts 4-aligned.
void ReadDirectory(std::span<const BYTE> directory, std::vector<ResourceView>& out) {
  DirectoryHeader header{};
  std::memcpy(&header, directory.data(), sizeof header);
  // Dividing the space left avoids multiplying an unchecked count: a directory of 96 bytes has
  // room for (96 - 16) / 20 = 4 entries. A larger count drops the whole directory.
  if (header.count > (directory.size() - sizeof header) / sizeof(DirectoryEntry)) return;
  const auto* entries = reinterpret_cast<const DirectoryEntry*>(directory.data() + sizeof header);
  for (DWORD i = 0; i < header.count; ++i) {
    const DirectoryEntry& entry = entries[i];
    ResourceView view{&entry, {}, {}, static_cast<WORD>(entry.language), {}};
    // The first test keeps the subtraction in the second from wrapping. A bad entry is skipped
    // alone and the rest are still read.
    if (entry.offset > directory.size() || entry.size > directory.size() - entry.offset) continue;
    if (!ReadKey(directory, entry.type, view.type) || !ReadKey(directory, entry.name, view.name)) continue;
    view.data = directory.subspan(entry.offset, entry.size);
    out.push_back(std::move(view));
  }
}

}  // namespace

std::vector<ResourceView> ReadDirectories(std::span<const BYTE> data) {
  std::vector<ResourceView> out;
  // Directories start 4-aligned in memory: the entries are read in place.
  if (reinterpret_cast<ULONG_PTR>(data.data()) % alignof(DirectoryEntry)) return out;
  std::size_t at = 0;
  // The position stays a multiple of 16, so each directory found keeps the alignment checked
  // above.
  while (at + sizeof(DirectoryHeader) <= data.size()) {
    if (std::memcmp(data.data() + at, kDirectoryMagic, sizeof kDirectoryMagic) != 0) {
      at += kDirectoryAlignment;  // padding between directories
      continue;
    }
    DWORD size = 0;
    std::memcpy(&size, data.data() + at + offsetof(DirectoryHeader, size), sizeof size);
    // With an unusable size the start of the next directory is unknown, so the scan ends. The
    // lower bound also ensures that the position moves on.
    if (size < sizeof(DirectoryHeader) || size > data.size() - at) break;
    ReadDirectory(data.subspan(at, size), out);
    // The next directory starts at the next multiple of 16: a size of 100 advances by 112.
    at += (size + kDirectoryAlignment - 1) / kDirectoryAlignment * kDirectoryAlignment;
  }
  return out;
}

ResourceKey KeyFromArgument(LPCWSTR argument) {
  if (IS_INTRESOURCE(argument)) return ResourceKey::Number(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(argument)));
  std::u16string text(argument);
  if (text.size() > 1 && text[0] == u'#') {
    DWORD number = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
      // Testing the number before it grows keeps it at 655359 or less, so it cannot overflow.
      // "#12a" and "#70000" do not fit the number form and stay names, with the "#" included.
      if (text[i] < u'0' || text[i] > u'9' || number > 0xFFFF) return ResourceKey::Named(std::move(text));
      number = number * 10 + (text[i] - u'0');
    }
    if (number <= 0xFFFF) return ResourceKey::Number(static_cast<WORD>(number));
  }
  return ResourceKey::Named(std::move(text));
}

}  // namespace ombrix::resources
