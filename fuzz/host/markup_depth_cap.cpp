// The parser's depth cap on any markup, with the cap low so that its closing of deep elements
// and its dropping of their end tags run on most inputs; the capped markup is parsed and
// written out again. Finds crashes, undefined behaviour and scans slower than linear (the
// fuzzer's time-out).
#include <cstdint>
#include <string_view>

#include "host/dom/html_parser.h"
#include "host/dom/markup_depth_cap.h"
#include "host/dom/markup_serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view markup(reinterpret_cast<const char*>(data), size);
  const auto document = ombrix::dom::ParseHtmlDocument(ombrix::dom::CapMarkupDepth(markup, 3));
  ombrix::dom::OuterHtml(*document);
  return 0;
}
