#include "addon/module/live_helper_object.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> g_nextSerial{1};
thread_local LiveHelperObject t_liveHelper;
}  // namespace

void RegisterLiveHelperObject(IUnknown* object, IEntrySink* sink) {
  // Any interface of the object may be given; its identity is the IUnknown it answers.
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return;
  identity->Release();
  t_liveHelper = {identity, sink, g_nextSerial.fetch_add(1)};
}

void UnregisterLiveHelperObject(IEntrySink* sink) {
  if (t_liveHelper.sink == sink) t_liveHelper = {};
}

LiveHelperObject CurrentLiveHelperObject() { return t_liveHelper; }
