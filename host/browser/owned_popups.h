// Ends the modal loops that wait over a window: its owned pop-ups on the calling thread (message
// boxes and dialogs, the page's or an add-on's) are destroyed, so each loop returns without an
// answer.
#pragma once

#include "platform/base/types.h"

namespace ombrix::host {

void DestroyOwnedPopups(HWND owner);

}  // namespace ombrix::host
