// The bytes a data: address carries ("data:[type][;base64],payload"): base64 decoded, or
// the payload's %XX escapes undone. Pages write small pictures inline this way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix::host {

// Nothing when the address is not a data: address or its base64 is damaged.
std::optional<std::string> DataUrlBody(std::string_view url);

}  // namespace ombrix::host
