// The engines a front end can run its browser window on: "builtin" (the host's own script
// heap and layout) and "chromium" (Debian's chromium, started for the run).
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/browser/browser_window.h"

namespace ombrix::cli {

inline constexpr char kEngineNames[] = "builtin|chromium";

enum class EngineView { Report, Desktop };

// The window options for that engine; nothing, with *error set, when the engine is unknown
// or cannot start. loadLimit bounds a page's load; a desktop view follows every frame.
std::optional<host::BrowserOptions> BrowserOptionsForEngine(const std::string& engine, EngineView view,
                                                            std::chrono::milliseconds loadLimit, std::string* error);

}  // namespace ombrix::cli
