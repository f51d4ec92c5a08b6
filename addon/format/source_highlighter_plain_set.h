// The characters a state writes as they are and that leave the state as it is, so that runs of
// them are copied without a look at each one's rules. Only code units from 1 to 255 qualify.
//
// A set is tested one character at a time, or eight at a time in vector lanes (GCC and Clang
// vector extensions, which become SSE2 or NEON): the lanes accept a part of the set that has a
// short description (all but a few characters, the ASCII word characters, blanks), and the
// characters they do not accept are left to the single test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "addon/format/source_highlighter_nibble_sets.h"
#include "addon/format/source_highlighter_text.h"
#include "platform/base/types.h"

namespace source_highlighter {

using Lanes = std::uint16_t __attribute__((vector_size(16)));
inline constexpr std::size_t kLaneCount = sizeof(Lanes) / sizeof(WCHAR);

// c in every lane (operations between vectors only, which every compiler takes).
constexpr Lanes Splat(WCHAR c) { return Lanes{c, c, c, c, c, c, c, c}; }

class PlainSet {
 public:
  // Every character from 1 to 255 but those listed (at most twelve).
  static constexpr PlainSet AllBut(std::u16string_view excluded) {
    if (excluded.size() > kMostExcluded) throw "more excluded characters than the lanes test";
    PlainSet set(Kind::AllBut);
    for (std::size_t c = 1; c < set.m_plain.size(); ++c) set.m_plain[c] = true;
    for (std::size_t i = 0; i < excluded.size(); ++i) {
      if (excluded[i] == 0 || excluded[i] >= 128) throw "an excluded character outside ASCII";
      set.m_excluded[i] = Splat(excluded[i]);
      AddToNibbleTable(set.m_excludedNibbles, excluded[i]);
    }
    set.m_excludedCount = excluded.size();
    return set.Without(excluded);
  }
  // The characters that are not delimiters.
  static constexpr PlainSet WordCharacters() {
    PlainSet set(Kind::Word);
    for (std::size_t c = 1; c < set.m_plain.size(); ++c) set.m_plain[c] = c >= kDelimiters.size() || !kDelimiters[c];
    return set;
  }
  // The delimiters but those listed, which must not be blanks.
  static constexpr PlainSet DelimitersBut(std::u16string_view excluded) {
    PlainSet set(Kind::Blanks);
    for (std::size_t c = 1; c < kDelimiters.size(); ++c) set.m_plain[c] = kDelimiters[c];
    return set.Without(excluded);
  }
  static constexpr PlainSet None() { return PlainSet(Kind::None); }

  constexpr bool operator()(WCHAR c) const { return c < m_plain.size() && m_plain[c]; }

  constexpr bool IsAllBut() const { return m_kind == Kind::AllBut; }

#if defined(__SSSE3__)
  // For the 2 * kLaneCount characters at text, a bit for each that an AllBut set holds, the
  // first lowest: its excluded characters found by a byte shuffle on each nibble.
  [[gnu::always_inline]] unsigned AcceptsSixteen(const WCHAR* text) const {
    const NibbleBytes bytes(text);
    const __m128i aboveByte =
        _mm_packus_epi16(_mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), 8),
                         _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + kLaneCount)), 8));
    const __m128i zero = _mm_setzero_si128();
    const __m128i rejected = _mm_or_si128(_mm_or_si128(bytes.Members(m_excludedNibbles), aboveByte),
                                          _mm_cmpeq_epi8(bytes.Bytes(), zero));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(rejected, zero)));
  }
#endif

  // For each lane, all ones where the set certainly holds its character. Inlined always: with
  // the set a constant, the tests not needed for it fold away.
  [[gnu::always_inline]] Lanes Accepts(Lanes c) const {
    switch (m_kind) {
      case Kind::AllBut: {
        Lanes accepted = c <= Splat(0xFF);
#pragma GCC unroll 12
        for (std::size_t i = 0; i < kMostExcluded; ++i) {
          if (i < m_excludedCount) accepted &= c != m_excluded[i];
        }
        return accepted;
      }
      case Kind::Word: {
        const Lanes letter = (c | Splat(0x20)) - Splat(u'a');  // A-Z and a-z to 0-25, all else above
        const Lanes digit = c - Splat(u'0');
        return (letter < Splat(26)) | (digit < Splat(10)) | (c == Splat(u'_')) | (c == Splat(u'$'));
      }
      case Kind::Blanks:
        return (c == Splat(u' ')) | (c == Splat(u'\t'));
      case Kind::None:
        break;
    }
    return Lanes{};
  }

 private:
  enum class Kind { AllBut, Word, Blanks, None };

  constexpr explicit PlainSet(Kind kind) : m_kind(kind) {}

  constexpr PlainSet Without(std::u16string_view excluded) const {
    PlainSet set = *this;
    for (WCHAR c : excluded) set.m_plain[c] = false;
    return set;
  }

  Kind m_kind;
  std::array<bool, 256> m_plain{};
  static constexpr std::size_t kMostExcluded = 12;
  std::array<Lanes, kMostExcluded> m_excluded{};  // AllBut: each listed character in every lane
  std::size_t m_excludedCount = 0;
  NibbleTable m_excludedNibbles{};  // AllBut: the excluded characters
};

// Two bits for each lane of mask (each lane all ones or all zeros), the first lane lowest.
[[gnu::always_inline]] inline unsigned ByteBits(Lanes mask) {
#if defined(__SSE2__)
  using Bytes = char __attribute__((vector_size(16)));
  return unsigned(__builtin_ia32_pmovmskb128(Bytes(mask)));
#else
  unsigned bits = 0;
  for (std::size_t i = 0; i < kLaneCount; ++i) bits |= (mask[i] & 3u) << (2 * i);
  return bits;
#endif
}

// The number of leading lanes that are all ones in mask (each lane all ones or all zeros),
// 0 to kLaneCount.
[[gnu::always_inline]] inline std::size_t LeadingSetLanes(Lanes mask) {
  const unsigned clear = ~ByteBits(mask) & 0xFFFFu;
  return clear == 0 ? kLaneCount : std::size_t(__builtin_ctz(clear)) / 2;
}

// The number of leading lanes the set accepts, 0 to kLaneCount.
[[gnu::always_inline]] inline std::size_t AcceptedPrefix(const PlainSet& set, Lanes c) {
  return LeadingSetLanes(set.Accepts(c));
}

}  // namespace source_highlighter
