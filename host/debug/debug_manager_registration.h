// Makes the machine debug manager creatable with CoCreateInstance: the host's built-in module
// "pdm.dll" serves CLSID_MachineDebugManager (every creation answers the one manager of the
// process), and the class is registered for that module under HKEY_CLASSES_ROOT of the
// registry in use. The host calls it at start-up; tests call it inside their own machine.
#pragma once

#include "platform/base/winerror.h"

namespace ombrix::host::debug {

HRESULT RegisterMachineDebugManager();

}  // namespace ombrix::host::debug
