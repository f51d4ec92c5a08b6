// The documents of a browser object that have source to show: the page (its root element's
// markup), its frames depth first through the document's embedded objects, and the external
// JavaScript files it loads, with their text from the URL cache. Inline scripts are part of
// their page's markup. Anything the object model or the cache refuses is skipped.
#pragma once

#include <functional>
#include <memory>

#include "addon/panel/document_entry.h"
#include "platform/interfaces/exdisp.h"

using DocumentSink = std::function<void(std::unique_ptr<CDocumentEntry>)>;

// Hands each document found to add, in the order found.
void CollectDocuments(IWebBrowser2* browser, const DocumentSink& add);
