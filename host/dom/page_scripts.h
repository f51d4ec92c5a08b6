// The order in which a loading page's scripts run: the script elements of the document in
// document order, and after each one the scripts that its document.write placed (which run
// before the rest, as the parser would have met them). Scripts that write scripts that write
// again end at a depth, as in browsers.
#pragma once

#include <functional>

#include "host/dom/document_object.h"

namespace ombrix::dom {

inline constexpr int kMaxWriteDepth = 20;

// Calls run for each JavaScript element in that order, inside the document's script turn
// (BeginScript/EndScript), until run answers false (the page went).
void RunPageScripts(DocumentObject& document, const std::function<bool(Node& script)>& run);

}  // namespace ombrix::dom
