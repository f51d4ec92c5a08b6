// The origin of a page's address: scheme, host and port ("http://example.test:80"); every
// file: page shares the origin "file:", as browsers of that generation let file pages reach
// each other; other addresses (about:blank) have none of their own and take their parent's.
// A script reads another window's document only when both have the same origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"

namespace ombrix::host {

// Nothing for an address without an origin of its own.
std::optional<std::u16string> OriginOf(std::u16string_view url);
// The error a script gets for a refused use of another origin's window: exception filled
// (when given) with "Permission denied", and DISP_E_EXCEPTION.
HRESULT PermissionDenied(EXCEPINFO* exception);

}  // namespace ombrix::host
