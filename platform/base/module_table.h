// What the resource and version functions need from the module table.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::kernel {

// The resource data of a module (NULL: the executable), each span holding one or more
// resource directories; nothing when the handle names no module.
std::optional<std::vector<std::span<const BYTE>>> ResourceDataOf(HMODULE module);
// The resource data of the built-in module of that name, when there is one.
std::optional<std::vector<BYTE>> BuiltInResourceData(std::u16string_view name);

}  // namespace ombrix::kernel
