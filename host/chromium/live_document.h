// The host's document of a chromium page made to hold what chromium's live document holds:
// the markup chromium serialises from its tree now (DOM.getOuterHTML of the frame's document),
// parsed into the host document in place of its content, so that what the page's scripts
// changed shows in the documents the add-on reads. The nodes replaced that an element object
// stands for stay alive with the document (DocumentObject::DropChildren): element objects that
// someone holds never point at freed nodes, and a page that changes all the time does not
// fill the memory.
//
// Thread: the window's thread (the document's).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::dom {
class DocumentObject;
}

namespace ombrix::host::chromium {

class ChromiumBrowser;

// The markup of the document of the frame at framePath (same-origin frames), from the top;
// nothing when chromium does not answer it.
std::optional<std::string> ReadLiveMarkup(ChromiumBrowser& browser, const std::vector<int>& framePath);
// document's content becomes markup's; the title, scripts and elements follow.
void ShowLiveMarkup(dom::DocumentObject& document, std::string_view markup);

}  // namespace ombrix::host::chromium
