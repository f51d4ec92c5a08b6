// Pages nest elements at most kMaxMarkupDepth deep, as browsers do: an element that would open
// deeper becomes a sibling of the deepest one, and so do its children. Gumbo's tree builder
// searches its stack of open elements for many tags, which costs the square of the depth
// (a page of 100 000 nested divs took half a minute), and frees its tree recursively.
// The cap is applied to the markup before Gumbo sees it, in one linear scan that follows the
// tokenizer (tags, attributes, comments, raw text) and models the open elements well enough
// for their depth: an element past the cap is closed right after its start tag, and its own
// end tag is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::dom {

inline constexpr std::size_t kMaxMarkupDepth = 512;

std::string CapMarkupDepth(std::string_view html, std::size_t maxDepth = kMaxMarkupDepth);

}  // namespace ombrix::dom
