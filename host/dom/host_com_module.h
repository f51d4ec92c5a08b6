// The COM module that every object the host creates (documents, elements, windows, browser
// objects) counts in.
#pragma once

#include "platform/com/module.h"

namespace ombrix::host {

com::ComModule& HostComModule();

}  // namespace ombrix::host
