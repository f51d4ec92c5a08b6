// What a click does once no listener cancelled it: a link leads the frame or window that its
// target names to its address (after the running script, as every navigation of a page), a
// submit button sends its form, a reset button resets it.
#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "host/page/page_bindings.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host::page {

void ActivateElement(PageObjects& page, dom::Node& element, ActionBy by) {
  SubmitFormOf(page, element, by);
  ResetFormOf(page, element);
  const std::string* href = element.IsElement("a") || element.IsElement("area") ? element.FindAttribute("href") : nullptr;
  if (href == nullptr || !page.hooks().followLink) return;
  const dom::HtmlDocument& document = page.document().document();
  const auto url = inet::CombineUrl(document.BaseUrl(), Utf8ToWide(*href), ICU_NO_ENCODE);
  if (url) page.hooks().followLink(*url, document.LinkTarget(element));
}

}  // namespace ombrix::host::page
