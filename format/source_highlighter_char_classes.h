// Three sets of ASCII characters tested on sixteen characters at once, a bit for each character
// (the first lowest) in each set's mask. With byte shuffles (SSSE3) each set costs one table
// lookup per nibble: a character is in the set when its low nibble's entry has the bit of its
// high nibble, which describes any set of ASCII characters exactly. Elsewhere the same masks
// come from a table, a character at a time. Characters from 128 up, the NUL included, are in
// none of the sets.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/source_highlighter_plain_set.h"
#include "platform/base/types.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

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
        m_nibbles[set][c & 15] |= std::uint8_t(1u << (c >> 4));
        m_table[c] |= std::uint8_t(1u << set);
      }
    }
  }

  // The masks of the kClassWidth characters at text, all of which must be readable.
  ClassMasks Classify(const WCHAR* text) const {
#if defined(__SSSE3__)
    const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8)));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(bytes, nibble);
    // 1 << high nibble for 0 to 7; bytes from 128 up (and code units above 255, which the
    // packing saturates) find no bit.
    const __m128i highBits = _mm_shuffle_epi8(_mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0),
                                              _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
    const auto mask = [&](std::size_t set) {
      const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_nibbles[set].data()));
      const __m128i hit = _mm_and_si128(_mm_shuffle_epi8(entries, low), highBits);
      return ~std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(hit, _mm_setzero_si128()))) & 0xFFFFu;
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
  // For each set and low nibble, a bit for each high nibble that makes a member with it.
  std::array<std::array<std::uint8_t, 16>, kSets> m_nibbles{};
  // For each character below 128, a bit for each set that holds it.
  std::array<std::uint8_t, 128> m_table{};
};

}  // namespace source_highlighter
