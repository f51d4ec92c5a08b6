// The page's side of keeping the host's documents as chromium's are: a script, run before the
// page's own in every document, that watches the whole tree (a mutation observer on the
// document) and tells the binding, once per batch of changes, the frame whose document
// changed: a JSON array of the frame's positions among its siblings, from the top.
#pragma once

#include <string>

namespace ombrix::host::chromium {

// The name of the binding the changes are told to.
inline constexpr char kDocumentChangeBinding[] = "__ombrixDocumentChanged";

std::string DocumentChangeScript();

}  // namespace ombrix::host::chromium
