// The browser's limits on page scripts, from the user's registry: under
// HKCU\Software\Ombrix\Browser the DWORD values "ScriptTimeLimit" (milliseconds of continuous
// running, 0 for none; default 5000), "ScriptMemoryLimit" (MiB of engine memory per
// window; default 512) and "DocumentNodeLimit" (nodes of the window's documents, 0 for none;
// default 2 000 000). Missing or mistyped values keep their defaults.
#pragma once

#include "host/script/script_limits.h"

namespace ombrix::host {

inline constexpr char16_t kBrowserSettingsKey[] = u"Software\\Ombrix\\Browser";

script::ScriptLimits ReadScriptLimits();

}  // namespace ombrix::host
