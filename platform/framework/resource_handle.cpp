/*
 * Keeps one process-wide module handle, atomic so that threads can read it during a change.
 */
#include "platform/framework/resource_handle.h"

#include <atomic>

namespace {
std::atomic<HINSTANCE> g_resources{nullptr};
}

HINSTANCE AfxGetResourceHandle() { return g_resources.load(); }
void AfxSetResourceHandle(HINSTANCE resources) { g_resources.store(resources); }
