// The browser helper object alive on the calling thread. A console object accepts only this
// object as its sink, and before each entry checks that the same object is still alive, so
// that no entry is handed to a helper object that no longer exists.
#pragma once

#include <cstdint>

#include "addon/console/entry_sink.h"
#include "platform/com/unknown.h"

struct LiveHelperObject {
  IUnknown* identity = nullptr;  // the object's IUnknown, compared with what Init receives
  IEntrySink* sink = nullptr;
  std::uint64_t serial = 0;  // distinguishes a later object at the same address
};

// Called by the helper object's constructor and destructor on its own thread.
void RegisterLiveHelperObject(IUnknown* object, IEntrySink* sink);
void UnregisterLiveHelperObject(IEntrySink* sink);

// The live helper object of the calling thread; serial 0 when there is none.
LiveHelperObject CurrentLiveHelperObject();
