// The names that resource scripts take from the system's headers (window, dialog and control
// styles, control ids, version and language constants, resource types) with their
// documented values: the one table of them.
#pragma once

#include <optional>
#include <string_view>

namespace ombrix::rc {

std::optional<long long> PredefinedValue(std::string_view name);

}  // namespace ombrix::rc
