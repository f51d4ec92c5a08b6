/*
 * Builds a directory in one growing buffer. Add and AddString only collect; Finish reserves the
 * header and entry table, appends names and data behind them, and fills each entry once its
 * offsets are known. Finish works on a copy of the collected resources, so it can be called again
 * after more are added. The key comparison used here and by the lookup functions is defined here
 * too.
 */
#include "platform/base/resource_writer.h"

#include <algorithm>
#include <cstring>

namespace ombrix::resources {

namespace {

void Align(std::vector<BYTE>& out, std::size_t alignment) {
  while (out.size() % alignment) out.push_back(0);
}

void PutWord(std::vector<BYTE>& out, WORD value) {
  out.push_back(static_cast<BYTE>(value));
  out.push_back(static_cast<BYTE>(value >> 8));
}

// Overwrites bytes that must exist already; it does not grow the buffer.
void PutDword(std::vector<BYTE>& out, std::size_t at, DWORD value) { std::memcpy(out.data() + at, &value, sizeof value); }

// A name field: written after the entries; answers the field value.
DWORD PutKey(std::vector<BYTE>& out, const ResourceKey& key) {
  // A number goes directly into the field. A name is appended, and its offset is marked with the
  // top bit: a name at 0x48 gives 0x80000048.
  if (!key.IsNamed()) return key.id;
  Align(out, 4);
  const auto offset = static_cast<DWORD>(out.size());
  PutWord(out, static_cast<WORD>(key.name.size()));
  for (char16_t c : key.name) PutWord(out, c);
  return offset | kNamedKey;
}

// Writes all sixteen slots, a missing one as length 0, because a reader finds a string by walking
// over those before it. A block with only "Hi" takes 16 * 2 + 4 = 36 bytes.
std::vector<BYTE> StringBlock(const std::array<std::optional<std::u16string>, 16>& strings) {
  std::vector<BYTE> block;
  for (const auto& text : strings) {
    const std::u16string value = text.value_or(u"");
    PutWord(block, static_cast<WORD>(value.size()));
    for (char16_t c : value) PutWord(block, c);
  }
  return block;
}

}  // namespace

bool ResourceKey::operator==(const ResourceKey& other) const {
  // A number never equals a name, whatever the name's text is.
  if (IsNamed() != other.IsNamed()) return false;
  if (!IsNamed()) return id == other.id;
  // Only a to z are folded, so names that differ in the case of an accented letter are different.
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  return std::equal(name.begin(), name.end(), other.name.begin(), other.name.end(),
                    [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

bool DirectoryWriter::Add(const ResourceKey& type, const ResourceKey& name, WORD language, std::vector<BYTE> data) {
  const bool taken = std::any_of(m_resources.begin(), m_resources.end(), [&](const Resource& r) {
    return r.type == type && r.name == name && r.language == language;
  });
  if (taken) return false;
  m_resources.push_back({type, name, language, std::move(data)});
  return true;
}

bool DirectoryWriter::AddString(WORD id, WORD language, std::u16string_view text) {
  // The block is created on first use, keyed by language and then number: id 37 goes to block 3,
  // slot 5. An empty text also occupies its slot, so a second string for that id is refused.
  auto& slot = m_stringBlocks[{language, static_cast<WORD>(id / 16 + 1)}][id % 16];
  if (slot) return false;
  slot = std::u16string(text);
  return true;
}

std::vector<BYTE> DirectoryWriter::Finish() const {
  std::vector<Resource> all = m_resources;
  for (const auto& [key, strings] : m_stringBlocks)
    all.push_back({ResourceKey::Number(kRtString), ResourceKey::Number(key.second), key.first, StringBlock(strings)});

  // The table comes first at its full size, so appended parts never move it: with two entries,
  // names and data start at 16 + 2 * 20 = 56.
  std::vector<BYTE> out(sizeof(DirectoryHeader) + all.size() * sizeof(DirectoryEntry));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::size_t at = sizeof(DirectoryHeader) + i * sizeof(DirectoryEntry);
    const DWORD type = PutKey(out, all[i].type);
    const DWORD name = PutKey(out, all[i].name);
    Align(out, 4);
    const auto offset = static_cast<DWORD>(out.size());
    out.insert(out.end(), all[i].data.begin(), all[i].data.end());
    const DirectoryEntry entry{type, name, all[i].language, offset, static_cast<DWORD>(all[i].data.size())};
    // Written by offset, since appending may have moved the buffer.
    std::memcpy(out.data() + at, &entry, sizeof entry);
  }
  Align(out, 4);
  std::memcpy(out.data(), kDirectoryMagic, sizeof kDirectoryMagic);
  // Has to follow the final Align so that the stored size includes the padding.
  PutDword(out, offsetof(DirectoryHeader, size), static_cast<DWORD>(out.size()));
  PutDword(out, offsetof(DirectoryHeader, count), static_cast<DWORD>(all.size()));
  return out;
}

}  // namespace ombrix::resources
