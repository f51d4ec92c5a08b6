// The browser's own modules, registered as built-in modules of the process: "ieframe.dll"
// (export IEIsProtectedModeProcess), "ieframe.dll.mui" and "shdoclc.dll". String 8035, the
// text that the script-error prompt begins with, lives where that browser generation keeps
// it: in "ieframe.dll.mui" and "ieframe.dll" from version 7 on, in "shdoclc.dll" before.
// The emulation switches say what IEIsProtectedModeProcess answers and which product
// version the process's executable reports (its version resource, as the add-on reads it).
#pragma once

#include <string>

#include "host/browser/browser_version.h"

namespace ombrix::host {

inline constexpr unsigned kScriptErrorPromptString = 8035;
inline constexpr char16_t kScriptErrorPromptText[] =
    u"An error has occurred in the script on this page. Do you want to debug it?";

struct EmulationSettings {
  bool protectedMode = false;
  BrowserVersion browserVersion;
};

// Registers (or registers again, with new settings) the browser's modules.
void RegisterBrowserModules(const EmulationSettings& settings = {});
// Registers them with the default settings unless they were registered already.
void EnsureBrowserModules();
EmulationSettings CurrentEmulation();

}  // namespace ombrix::host
