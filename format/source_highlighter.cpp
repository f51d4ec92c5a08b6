#include "format/source_highlighter.h"

#include <cstdint>

#include "format/source_highlighter_formatters.h"

namespace {

// The length of a NUL-terminated text, a lane group to a test. The loads are aligned to their
// size, so none reaches into a page the text does not touch; the lanes before the text are
// ignored. They may read past the NUL within its group, which the address checker would
// report although nothing there is used.
[[gnu::no_sanitize_address]] std::size_t TextLength(const WCHAR* text) {
  using source_highlighter::Lanes;
  constexpr std::uintptr_t kGroupBytes = sizeof(Lanes);
  const auto address = reinterpret_cast<std::uintptr_t>(text);
  const auto* group = reinterpret_cast<const Lanes*>(address & ~(kGroupBytes - 1));
  // Lanes before the text count as non-zero.
  const unsigned skipped = unsigned(address & (kGroupBytes - 1)) / sizeof(WCHAR);
  std::uint64_t halves[2];
  Lanes zeros = *group == Lanes{};
  for (unsigned lane = 0; lane < skipped; ++lane) zeros[lane] = 0;
  while (true) {
    __builtin_memcpy(halves, &zeros, sizeof halves);
    if ((halves[0] | halves[1]) != 0) break;
    zeros = *++group == Lanes{};
  }
  const std::size_t lane = halves[0] != 0 ? std::size_t(__builtin_ctzll(halves[0])) / 16
                                          : 4 + std::size_t(__builtin_ctzll(halves[1])) / 16;
  return std::size_t(reinterpret_cast<const WCHAR*>(group) + lane - text);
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
