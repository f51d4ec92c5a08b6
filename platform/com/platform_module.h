// The module object of the objects that the platform itself creates (streams, enumerators,
// type libraries, connection points): the platform library is never unloaded, so its lock
// count is only observed by tests.
#pragma once

#include "platform/com/module.h"

namespace ombrix::com {

ComModule& PlatformModule();

}  // namespace ombrix::com
