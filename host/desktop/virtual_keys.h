// The desktop's key codes (SDL keycodes, as plain integers) as the platform's virtual keys.
#pragma once

#include "platform/base/types.h"

namespace ombrix::host::desktop {

// 0 for keys the platform has no virtual key for.
WORD VirtualKeyOf(int keycode);
// Whether pressing the key alone types a character, which then comes through text input.
bool TypesCharacter(int keycode);

}  // namespace ombrix::host::desktop
