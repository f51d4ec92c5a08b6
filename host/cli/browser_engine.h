// The engines a front end can run its browser window on: "builtin" (the host's own script
// heap and layout) and "chromium" (Debian's chromium, started for the run).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/browser/browser_window.h"

namespace ombrix::cli {

inline constexpr char kEngineNames[] = "builtin|chromium";

// Who sees the window: nobody (a report), a capture of it (a report with a screenshot), or a
// user on the desktop, for whom the view follows every frame.
enum class EngineView { Unseen, Captured, Desktop };

// Waits until the engine can load pages (chromium has started); false, with *error set, when
// it did not in time.
using EngineReady = std::function<bool(std::chrono::milliseconds timeout, std::string* error)>;

// The window options for that engine; nothing, with *error set, when the engine is unknown
// or cannot start. loadLimit bounds a page's load. The engine may still be starting when
// this returns: *ready, when given, tells when it is ready (empty for one that is at once).
std::optional<host::BrowserOptions> BrowserOptionsForEngine(const std::string& engine, EngineView view,
                                                            std::chrono::milliseconds loadLimit, std::string* error,
                                                            EngineReady* ready = nullptr);

}  // namespace ombrix::cli
