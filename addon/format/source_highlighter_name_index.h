// All the names one language colours, in one table a word is looked up in without a branch:
// every name has a slot of its own, placed by hash and displace (a first hash of the word picks
// a group, the group's displacement added to a second hash gives the slot), so a word is
// compared with exactly one slot, all its characters at once. The language's tables stay the
// reference: words the slots cannot answer are looked up in them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "addon/format/source_highlighter_keywords.h"
#include "addon/format/source_highlighter_plain_set.h"
#include "platform/base/types.h"

namespace source_highlighter {

class NameIndex {
 public:
  static constexpr std::size_t kLongest = 2 * kLaneCount;  // longer words go to the tables

  // The tables must agree on case (all ignore it or none does).
  constexpr NameIndex(std::initializer_list<const KeywordTable*> tables)
      : m_ignoreCase((*tables.begin())->IgnoresCase()) {
    if (tables.size() > m_tables.size()) throw "more tables than the index keeps";
    std::array<Name, kCapacity> names{};
    std::size_t count = 0;
    for (const KeywordTable* table : tables) {
      m_tables[m_tableCount++] = table;
      for (std::u16string_view entry : table->Entries()) {
        if (entry.size() > kLongest) continue;
        Name& name = names[count++];
        for (std::size_t i = 0; i < entry.size(); ++i) name.chars[i] = FoldChar(entry[i]);
        name.length = std::uint8_t(entry.size());
      }
    }
    Place(names, count);
  }

  // Whether the word of length characters at word, in a text that ends at end, is a name: in
  // the slots when it is not longer than they hold and they can read that far, else in the
  // tables.
  bool IsName(const WCHAR* word, std::size_t length, const WCHAR* end) const {
    if (length == 0) return false;
    if (length <= kLongest && end - word >= std::ptrdiff_t(kLongest)) return Contains(word, length);
    for (std::size_t i = 0; i < m_tableCount; ++i) {
      if (m_tables[i]->Contains(word, length)) return true;
    }
    return false;
  }

  // Whether the word of length characters at word (1 to kLongest) is a name; kLongest
  // characters from word must be readable.
  [[gnu::always_inline]] bool Contains(const WCHAR* word, std::size_t length) const {
    const Name& name = m_slots[SlotOf(word, length)];
    Lanes head, tail, nameHead, nameTail;
    __builtin_memcpy(&head, word, sizeof head);
    __builtin_memcpy(&tail, word + kLaneCount, sizeof tail);
    __builtin_memcpy(&nameHead, name.chars.data(), sizeof nameHead);
    __builtin_memcpy(&nameTail, name.chars.data() + kLaneCount, sizeof nameTail);
    const std::uint32_t equal = ByteBits(Fold(head) == nameHead) | ByteBits(Fold(tail) == nameTail) << 16;
    const std::uint32_t needed = std::uint32_t((std::uint64_t(1) << (2 * length)) - 1);
    return ((equal & needed) == needed) & (length == name.length);
  }

 private:
  static constexpr std::size_t kCapacity = 256;  // slots; the names of a language fill at most 60 %
  static constexpr std::size_t kGroups = 64;

  struct Name {
    std::array<WCHAR, kLongest> chars{};  // folded, zero past the end
    std::uint8_t length = 0;
  };

  constexpr WCHAR FoldChar(WCHAR c) const { return m_ignoreCase ? FoldCase(c) : c; }
  Lanes Fold(Lanes c) const {
    if (!m_ignoreCase) return c;
    return c + ((c - Splat(u'A') < Splat(26)) & Splat(u'a' - u'A'));
  }

  // What both hashes mix: the first two characters, the middle and the last one, the length; no
  // two names of a language agree in all of them.
  struct Key {
    std::size_t first, second, middle, last, length;
  };
  constexpr Key KeyOf(const WCHAR* word, std::size_t length) const {
    return {FoldChar(word[0]), FoldChar(word[1]), FoldChar(word[length / 2]), FoldChar(word[length - 1]), length};
  }
  static constexpr std::size_t GroupOf(const Key& k) { return (k.first * 31 + k.last * 7 + k.length) % kGroups; }
  static constexpr std::size_t SpreadOf(const Key& k) {
    return k.first * 17 + k.second * 13 + k.middle * 5 + k.last + k.length * 3;
  }

  std::size_t SlotOf(const WCHAR* word, std::size_t length) const {
    const Key key = KeyOf(word, length);
    return (SpreadOf(key) + m_displacement[GroupOf(key)]) % kCapacity;
  }

  // The groups, largest first, each at the first displacement where all its names find free slots.
  constexpr void Place(const std::array<Name, kCapacity>& names, std::size_t count) {
    std::array<std::size_t, kGroups> sizes{};
    for (std::size_t i = 0; i < count; ++i) ++sizes[GroupOf(KeyOf(names[i].chars.data(), names[i].length))];
    std::array<bool, kCapacity> taken{};
    for (std::size_t size = count; size > 0; --size) {
      for (std::size_t group = 0; group < kGroups; ++group) {
        if (sizes[group] == size) PlaceGroup(names, count, group, taken);
      }
    }
  }

  constexpr void PlaceGroup(const std::array<Name, kCapacity>& names, std::size_t count, std::size_t group,
                            std::array<bool, kCapacity>& taken) {
    for (std::size_t displacement = 0; displacement < kCapacity; ++displacement) {
      std::array<bool, kCapacity> trial = taken;
      bool fits = true;
      for (std::size_t i = 0; i < count && fits; ++i) {
        const Key key = KeyOf(names[i].chars.data(), names[i].length);
        if (GroupOf(key) != group) continue;
        const std::size_t slot = (SpreadOf(key) + displacement) % kCapacity;
        fits = !trial[slot];
        trial[slot] = true;
      }
      if (!fits) continue;
      for (std::size_t i = 0; i < count; ++i) {
        const Key key = KeyOf(names[i].chars.data(), names[i].length);
        if (GroupOf(key) == group) m_slots[(SpreadOf(key) + displacement) % kCapacity] = names[i];
      }
      m_displacement[group] = std::uint8_t(displacement);
      taken = trial;
      return;
    }
    throw "no displacement places the group";
  }

  bool m_ignoreCase;
  std::array<const KeywordTable*, 3> m_tables{};
  std::size_t m_tableCount = 0;
  std::array<std::uint8_t, kGroups> m_displacement{};
  std::array<Name, kCapacity> m_slots{};
};

inline constexpr NameIndex JsNames{&JsKeywords, &JsFunctions, &JsObjects};
inline constexpr NameIndex VbsNames{&VbsKeywords, &VbsFunctions};

}  // namespace source_highlighter
