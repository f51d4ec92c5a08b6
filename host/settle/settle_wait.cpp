/*
 * Blocks the caller until a debugger has attached or the page has settled, driven by the
 * generation of the process's SettleSignal. Each round notes the generation, checks the condition,
 * then sleeps until the generation differs from the noted one. Noting it first matters: a change
 * that lands between the check and the wait makes the wait return at once instead of being missed.
 */
#include "host/settle/settle_wait.h"

#include "host/debug/callback_pool.h"
#include "host/debug/debug_application.h"
#include "host/settle/settle_signal.h"

namespace ombrix::host {
namespace {

bool DebuggerAttached() {
  com::ComPtr<IApplicationDebugger> debugger;
  return SUCCEEDED(debug::DebugApplication::instance().GetDebugger(debugger.ReleaseAndGetAddressOf())) && debugger;
}

SettleFacts PageFacts(BrowserWindow& window) {
  SettleFacts facts = window.settleFacts();
  facts.pendingCallbacks += debug::serviceCallbackPool().pending();
  return facts;
}

// Waits until `done` holds, re-checking it at every change of the signal.
bool WaitFor(SettleClock::time_point deadline, const std::function<bool()>& done) {
  auto& signal = SettleSignal::Process();
  for (;;) {
    const auto seen = signal.generation();
    // Checked before waiting, so a condition that already holds succeeds even when the deadline
    // has passed.
    if (done()) return true;
    if (!signal.WaitPast(seen, deadline)) return false;
  }
}

}  // namespace

bool WaitForDebugger(BrowserWindow& window, SettleClock::time_point deadline) {
  return !window.helpersStartedThreads() || WaitFor(deadline, DebuggerAttached);
}

bool WaitForSettledPage(BrowserWindow& window, const SettleRules& rules,
                        SettleClock::time_point deadline, const std::function<bool()>& idle) {
  auto& signal = SettleSignal::Process();
  for (;;) {
    auto seen = signal.generation();
    if (IsSettled(PageFacts(window), TimerClock::now(), rules)) {
      if (idle()) return true;
      seen = signal.generation();  // asking may itself have run a task; wait for the next change
    }
    if (!signal.WaitPast(seen, deadline)) return false;
  }
}

}  // namespace ombrix::host
