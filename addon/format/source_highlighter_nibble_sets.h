// A set of ASCII characters as a table of sixteen bytes, tested on sixteen characters at once
// with byte shuffles (SSSE3): a character is in the set when the entry of its low nibble has
// the bit of its high nibble, which describes any set of ASCII characters exactly.
#pragma once

#include <array>
#include <cstdint>

#include "platform/base/types.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

namespace source_highlighter {

using NibbleTable = std::array<std::uint8_t, 16>;

// Adds c (1 to 127) to the set of table.
constexpr void AddToNibbleTable(NibbleTable& table, WCHAR c) { table[c & 15] |= std::uint8_t(1u << (c >> 4)); }

#if defined(__SSSE3__)
// Sixteen characters as bytes, split for the lookups: code units above 255 saturate to 255
// and those from 0x8000 up to 0, so that neither is in any set.
class NibbleBytes {
 public:
  explicit NibbleBytes(const WCHAR* text)
      : m_bytes(_mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8)))) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    m_low = _mm_and_si128(m_bytes, nibble);
    // 1 << high nibble for 0 to 7; bytes from 128 up find no bit.
    m_highBits = _mm_shuffle_epi8(_mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0),
                                  _mm_and_si128(_mm_srli_epi16(m_bytes, 4), nibble));
  }

  __m128i Bytes() const { return m_bytes; }

  // Nonzero in each byte whose character the set of table holds.
  __m128i Members(const NibbleTable& table) const {
    const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
    return _mm_and_si128(_mm_shuffle_epi8(entries, m_low), m_highBits);
  }

 private:
  __m128i m_bytes;
  __m128i m_low;
  __m128i m_highBits;
};
#endif

}  // namespace source_highlighter
