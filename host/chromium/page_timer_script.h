// The page's side of what its timers still have coming: a script, run before the page's own in
// every document, that reports to the binding each timer the page starts (its id and delay),
// each repeat of an interval and each timer that is done (fired and returned, or stopped).
// The page's callbacks are given to the engine unchanged (their frames and errors stay the
// page's); a follower timer with the same delay, queued after the page's, runs once the page's
// callback has returned and tells so. Each report is one JSON object: {"timer": ID, "delay": MS}
// for a timer due in MS, {"timer": ID, "delay": -1} for one that is done.
// `__ombrixAfterTasks()` answers a promise that resolves once the tasks queued before it ran.
// The host's scripts carry an address of their own, so that the debugger neither stops in
// them (a pause asked for waits for the page's next script) nor lists them as documents.
#pragma once

#include <string>

namespace ombrix::host::chromium {

// The name of the binding the timers are reported to.
inline constexpr char kTimerBinding[] = "__ombrixTimer";
// The address of the host's own scripts, and the line that gives it to a script.
inline constexpr char kHostScriptUrl[] = "ombrix-host-script";
inline constexpr char kHostScriptUrlLine[] = "\n//# sourceURL=ombrix-host-script";

std::string PageTimerScript();

}  // namespace ombrix::host::chromium
