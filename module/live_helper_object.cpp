/*
 * Remembers at most one helper object per thread, stamping each registration with a process-wide
 * serial that starts at 1.
 */
#include "module/live_helper_object.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> g_nextSerial{1};
thread_local LiveHelperObject t_liveHelper;
}  // namespace

void RegisterLiveHelperObject(IUnknown* identity, IEntrySink* sink) {
  t_liveHelper = {identity, sink, g_nextSerial.fetch_add(1)};
}

void UnregisterLiveHelperObject(IEntrySink* sink) {
  // A sink that a later registration has replaced must not clear its successor's entry.
  if (t_liveHelper.sink == sink) t_liveHelper = {};
}

LiveHelperObject CurrentLiveHelperObject() { return t_liveHelper; }
