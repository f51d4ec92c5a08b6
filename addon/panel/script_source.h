// Where the document list finds the text of an external script: the base address its src is
// resolved against, whether the element is a JavaScript one, and the text the browser left in
// its URL cache (scripts are never downloaded again for the list).
#pragma once

#include <string>
#include <string_view>

#include "platform/interfaces/mshtml.h"

// By the type attribute when it is given (text/javascript, text/jscript, text/ecmascript,
// without case), else by the language attribute (empty, or beginning with javascript or
// jscript, without case).
bool IsJavaScriptScript(std::u16string_view type, std::u16string_view language);

// The href of the document's first BASE element when it has one, else the document's URL;
// false (and out empty) when neither is there.
bool GetDocumentBaseUrl(IHTMLDocument2* document, std::u16string& out);

// The cached text of src resolved against base, decoded from the ANSI code page; an empty
// cache entry is an empty text. False when the address cannot be made or is not cached.
bool FetchScriptSource(const std::u16string& base, const std::u16string& src, std::u16string& out);
