// Addresses in a rich edit's text, as automatic URL detection shows them: a known scheme
// ("http:", "https:", "ftp:", "file:", "mailto:") or "www." at a word start, up to the next
// blank, quote or angle bracket, without closing punctuation at its end.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace ombrix::controls {

struct TextRange {
  std::size_t from = 0;
  std::size_t to = 0;  // one past the last character
  bool operator==(const TextRange&) const = default;
};

// The addresses in text, in order, as offsets into it.
std::vector<TextRange> FindUrls(std::u16string_view text);

// The addresses that touch [from, to) of text, cut to it. Addresses hold no blanks, so only
// the words around the stretch are read.
std::vector<TextRange> FindUrlsIn(std::u16string_view text, std::size_t from, std::size_t to);

}  // namespace ombrix::controls
