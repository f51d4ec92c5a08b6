// Which pages may reach the user's files: a page from the network never loads or frames a
// file: resource (a browser answers "Not allowed to load local resource"); file: pages keep
// reaching file: resources, as browsers of that generation allowed.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::host {

// The scheme of an address, lower-cased ("" when it has none).
std::u16string SchemeOf(std::u16string_view url);

bool MayLoadResource(std::u16string_view pageUrl, std::u16string_view resourceUrl);

// The refusal as a script whose uncaught error says it, so that the page's error record shows
// the failed load the way a browser's console does. Every character of the address that is
// not a letter or digit is written as an escape, so the address cannot end the text.
std::u16string RefusedLoadScript(std::u16string_view resourceUrl);

}  // namespace ombrix::host
