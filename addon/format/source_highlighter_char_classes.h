// Three sets of ASCII characters tested on sixteen characters at once, a bit for each character
// (the first lowest) in each set's mask: with byte shuffles where there are any, elsewhere from
// a table a character at a time. Characters from 128 up, and the NUL, are in none of the sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "addon/format/source_highlighter_nibble_sets.h"
#include "addon/format/source_highlighter_plain_set.h"
#include "platform/base/types.h"

namespace source_highlighter {

inline constexpr std::size_t kClassWidth = 16;  // characters tested at once

struct ClassMasks {
  std::uint32_t first, second, third;
};

class AsciiClasses {
 public:
  // Each set a test of a character.
  template <typename First, typename Second, typename Third>
  constexpr AsciiClasses(First first, Second second, Third third) {
    for (std::size_t c = 1; c < 128; ++c) {
      const bool members[kSets] = {first(WCHAR(c)), second(WCHAR(c)), third(WCHAR(c))};
      for (std::size_t set = 0; set < kSets; ++set) {
        if (!members[set]) continue;
        AddToNibbleTable(m_nibbles[set], WCHAR(c));
        m_table[c] |= std::uint8_t(1u << set);
      }
    }
  }

  // The masks of the kClassWidth characters at text, all of which must be readable.
  ClassMasks Classify(const WCHAR* text) const {
#if defined(__SSSE3__)
    const NibbleBytes bytes(text);
    const auto mask = [&](std::size_t set) {
      const __m128i outside = _mm_cmpeq_epi8(bytes.Members(m_nibbles[set]), _mm_setzero_si128());
      return ~std::uint32_t(_mm_movemask_epi8(outside)) & 0xFFFFu;
    };
    return {mask(0), mask(1), mask(2)};
#else
    return ClassifyEach(text);
#endif
  }

  // The same masks, a character at a time.
  ClassMasks ClassifyEach(const WCHAR* text) const {
    ClassMasks masks{0, 0, 0};
    for (std::size_t i = 0; i < kClassWidth; ++i) {
      const unsigned sets = text[i] < m_table.size() ? m_table[text[i]] : 0u;
      masks.first |= (sets & 1u) << i;
      masks.second |= (sets >> 1 & 1u) << i;
      masks.third |= (sets >> 2 & 1u) << i;
    }
    return masks;
  }

 private:
  static constexpr std::size_t kSets = 3;
  std::array<NibbleTable, kSets> m_nibbles{};
  // For each character below 128, a bit for each set that holds it.
  std::array<std::uint8_t, 128> m_table{};
};

}  // namespace source_highlighter
