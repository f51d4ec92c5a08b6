// The browser's own modules, registered as built-in modules of the process: "ieframe.dll"
// (export IEIsProtectedModeProcess), "ieframe.dll.mui" and "shdoclc.dll", each with the
// browser's string 8035, the text that its script-error prompt begins with. The emulation
// switches say what IEIsProtectedModeProcess answers.
#pragma once

#include <string>

namespace ombrix::host {

inline constexpr unsigned kScriptErrorPromptString = 8035;
inline constexpr char16_t kScriptErrorPromptText[] =
    u"An error has occurred in the script on this page. Do you want to debug it?";

struct EmulationSettings {
  bool protectedMode = false;
};

// Registers (or registers again, with new settings) the browser's modules.
void RegisterBrowserModules(const EmulationSettings& settings = {});
// Registers them with the default settings unless they were registered already.
void EnsureBrowserModules();
EmulationSettings CurrentEmulation();

}  // namespace ombrix::host
