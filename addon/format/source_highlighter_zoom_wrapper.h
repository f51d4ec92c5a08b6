// A sibling tool wraps pages in a zoom element; the page source is shown without it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace source_highlighter {

inline constexpr std::u16string_view kZoomElementId = u"__brastel__pellix__zoom__";

// The page without the zoom element's opening tag and without the last closing div; nothing
// when the page holds no such element (the id missing, at the very start, or with no tag
// around it).
std::optional<std::u16string> WithoutZoomWrapper(std::u16string_view page);

}  // namespace source_highlighter
