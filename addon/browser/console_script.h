// The console wrapper script that every page and frame runs after receiving consoleNative:
// resource "SCRIPT" 4025, single-byte text in the ANSI code page, loaded once per process.
#pragma once

#include <string>

inline constexpr unsigned kConsoleScriptResource = 4025;

// Loads the script (called by the first helper object); missing resource: stays empty.
void LoadConsoleScript();
const std::u16string& ConsoleScript();
