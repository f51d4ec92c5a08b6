#include "host/render/page_source.h"

#include "host/dom/html_document.h"
#include "host/dom/markup_depth_cap.h"
#include "host/dom/markup_serializer.h"

namespace ombrix::host::render {

namespace {

// litehtml parses the markup again (with Gumbo), lays it out recursively and looks styles up
// through every ancestor, so a deep tree costs its depth for each element: what it draws is
// capped lower than a page's tree. The cap keeps the elements' order.
constexpr std::size_t kDrawnDepth = 64;

}  // namespace

std::string MarkupOf(const dom::HtmlDocument* document) {
  const dom::Node* root = document ? document->documentElement() : nullptr;
  return root ? dom::CapMarkupDepth(dom::ShownOuterHtml(*root), kDrawnDepth) : std::string();
}

}  // namespace ombrix::host::render
