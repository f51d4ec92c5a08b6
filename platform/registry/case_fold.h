// Key and value names compare without case: both sides are folded to upper case, code unit by
// code unit over the Basic Multilingual Plane, as the registry's own comparison does.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::registry {

std::u16string FoldCase(std::u16string_view name);

}  // namespace ombrix::registry
