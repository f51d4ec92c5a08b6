#include "host/render/page_source.h"

#include "host/dom/html_document.h"
#include "host/dom/markup_serializer.h"

namespace ombrix::host::render {

std::string MarkupOf(const dom::HtmlDocument* document) {
  const dom::Node* root = document ? document->documentElement() : nullptr;
  return root ? dom::OuterHtml(*root) : std::string();
}

}  // namespace ombrix::host::render
