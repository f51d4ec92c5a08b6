/*
 * Decides from a snapshot and a given time alone; with a 50 ms window, a timer due in exactly 50
 * ms still holds the page.
 */
#include "host/settle/settle_rules.h"

namespace ombrix::host {

bool IsSettled(const SettleFacts& facts, TimerClock::time_point now, const SettleRules& rules) {
  if (facts.pendingTasks > 0 || facts.pendingLoads > 0 || facts.pendingCallbacks > 0) return false;
  return !facts.nextTimer || *facts.nextTimer > now + rules.window;
}

}  // namespace ombrix::host
