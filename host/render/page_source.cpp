#include "host/render/page_source.h"

#include "host/dom/html_document.h"
#include "host/dom/markup_depth_cap.h"
#include "host/dom/markup_serializer.h"

namespace ombrix::host::render {

// A script may nest the tree deeper than markup can: litehtml parses the markup again (with
// Gumbo) and lays it out recursively, so it gets the depth cap too, which keeps the elements'
// order.
std::string MarkupOf(const dom::HtmlDocument* document) {
  const dom::Node* root = document ? document->documentElement() : nullptr;
  return root ? dom::CapMarkupDepth(dom::OuterHtml(*root)) : std::string();
}

}  // namespace ombrix::host::render
