// The markup of a subtree as the HTML serialisation gives it (what outerHTML and innerHTML
// read): text escaped except inside raw-text elements, void elements without end tags.
#pragma once

#include <string>

#include "host/dom/dom_node.h"

namespace ombrix::dom {

std::string OuterHtml(const Node& node);
std::string InnerHtml(const Node& node);
// As OuterHtml, but form controls show what they hold now (their value, checkedness and
// selectedness, form_control_state.h) in place of their defaults: the markup a view draws.
std::string ShownOuterHtml(const Node& node);

}  // namespace ombrix::dom
