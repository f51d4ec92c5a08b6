#include "addon/format/source_highlighter.h"

#include <cstdint>
#include <string_view>

#include "addon/format/source_highlighter_formatters.h"

namespace {

using source_highlighter::ByteBits;
using source_highlighter::kLaneCount;
using source_highlighter::Lanes;
using source_highlighter::LeadingSetLanes;
using source_highlighter::Splat;

// All ones in each lane of the i-th lane group from at (aligned to one) that holds a NUL.
// Such a load may take in characters after the NUL (see TextLength).
__attribute__((no_sanitize("address", "thread"))) inline Lanes NulLanes(const WCHAR* at, std::size_t i) {
  Lanes lanes;
  __builtin_memcpy(&lanes, __builtin_assume_aligned(at + i * kLaneCount, sizeof(Lanes)), sizeof lanes);
  return Lanes(lanes == Splat(0));
}

// The length of a NUL-terminated text, a cache line of lane groups at a time; the texts shown
// are megabytes. The loads are aligned to a lane group, and whole lines to a line, so none
// reaches into memory the text's last character does not share a line with, like every vector
// string search's; the sanitizers would still report the characters after the NUL such a load
// takes in, which are never used.
__attribute__((no_sanitize("address", "thread"))) std::size_t TextLength(const WCHAR* text) {
  constexpr std::size_t kLine = 64;
  constexpr std::size_t kGroupsPerLine = kLine / sizeof(Lanes);
  const WCHAR* at = text;
  while (reinterpret_cast<std::uintptr_t>(at) % sizeof(Lanes) != 0) {
    if (*at == 0) return std::size_t(at - text);
    ++at;
  }
  while (true) {
    if (reinterpret_cast<std::uintptr_t>(at) % kLine == 0) {
      Lanes any = NulLanes(at, 0);
      for (std::size_t i = 1; i < kGroupsPerLine; ++i) any |= NulLanes(at, i);
      if (ByteBits(any) == 0) {
        at += kGroupsPerLine * kLaneCount;
        continue;
      }
    }
    const std::size_t before = LeadingSetLanes(~NulLanes(at, 0));
    if (before < kLaneCount) return std::size_t(at - text) + before;
    at += kLaneCount;
  }
}

}  // namespace

bool FormatSourceRtf(const WCHAR* text, SourceFormat format, std::u16string& out) {
  using namespace source_highlighter;
  const std::u16string_view source(text, TextLength(text));
  // Room for the whole document and its terminating NUL; the body stops short of the trailer.
  const std::size_t capacity = kSourceRtfHeader.size() + 10 * source.size() + 15;
  out.assign(kSourceRtfHeader);
  {
    RtfOutput body(out, capacity - kSourceRtfTrailer.size() - 1);
    const WCHAR* in = source.data();
    const WCHAR* const end = in + source.size();
    switch (format) {
      case SourceFormat::Plain:
        FormatPlain(in, end, body);
        break;
      case SourceFormat::Html:
        FormatHtml(in, end, body);
        break;
      case SourceFormat::JavaScript:
        FormatJavaScript(in, end, body, false);
        break;
    }
  }
  out.append(kSourceRtfTrailer);
  return true;
}
