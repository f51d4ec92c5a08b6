// Browser objects over documents of the host's object model, for tests of what the add-on
// reads from a page: a browser that answers its document and nothing else, and a page with
// the browser objects of its frames as the document's embedded objects.
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/interfaces/exdisp.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::test {

// A browser whose get_Document answers document (or fails when it is null).
com::ComPtr<IWebBrowser2> DocumentBrowser(com::ComPtr<IHTMLDocument2> document);
// A browser over markup parsed as the page at url, its frames' browsers embedded in order.
com::ComPtr<IWebBrowser2> PageBrowser(const char16_t* url, const char* markup,
                                      std::vector<com::ComPtr<IWebBrowser2>> frames = {});

}  // namespace ombrix::test
