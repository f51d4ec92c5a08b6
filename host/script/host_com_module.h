// The COM module that counts the live objects of the host's script engine and debugging
// service.
#pragma once

#include "platform/com/module.h"

namespace ombrix::host {

ombrix::com::ComModule& hostComModule();

}  // namespace ombrix::host
