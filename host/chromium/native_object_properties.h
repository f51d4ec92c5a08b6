// The properties a page can read of an object the host puts on its window, without a call:
// the property gets without parameters that the object's type library declares, read once,
// as a JSON object of their values (texts, numbers, booleans; others are left out).
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace ombrix::host::chromium {

// "{}" when the object describes no type.
std::string NativeObjectProperties(IDispatch* object);

}  // namespace ombrix::host::chromium
