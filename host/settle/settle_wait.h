// How a front end waits for a page: on the process's SettleSignal, re-reading what the page
// still has coming each time something changes, with the run's deadline as the only bound.
#pragma once

#include <functional>

#include "host/browser/browser_window.h"
#include "host/settle/settle_rules.h"

namespace ombrix::host {

// Waits until the add-on's debugger has attached, when the window's helper objects started a
// thread (the add-on attaches from its own); at once when they started none.
bool WaitForDebugger(BrowserWindow& window, SettleClock::time_point deadline);

// Waits until the page has settled by the rules and `idle` (asked then, on any thread) agrees;
// false when the deadline comes first.
bool WaitForSettledPage(BrowserWindow& window, const SettleRules& rules,
                        SettleClock::time_point deadline, const std::function<bool()>& idle);

}  // namespace ombrix::host
