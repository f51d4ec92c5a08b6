// Which elements take the focus, and the order Tab walks them in: first those with a positive
// tabindex, lowest first, then the others in document order; a negative tabindex takes the
// focus from a click but is left out of the walk, as are elements not rendered.
//
// Thread: the page's.
#pragma once

#include "host/dom/dom_node.h"

namespace ombrix::host::page {

bool IsFocusable(const dom::Node& node);
// The element after `from` (before it when backward) in the walk below root, round to the
// other end; from the walk's start (its end) when `from` is null or not in it. Null when the
// walk is empty.
dom::Node* NextInFocusOrder(dom::Node& root, const dom::Node* from, bool backward);

}  // namespace ombrix::host::page
