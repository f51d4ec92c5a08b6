/*
 * Holds the add-on's one COM module object and an atomic flag that starting sets and terminating
 * clears.
 */
#include "module/com_module.h"

#include <atomic>

ombrix::com::ComModule g_comModule;

namespace {
std::atomic<bool> g_bComModuleInitialized{false};
}

bool InitializeComModule() {
  g_bComModuleInitialized = true;
  return true;
}

void TerminateComModule() { g_bComModuleInitialized = false; }

bool IsComModuleInitialized() { return g_bComModuleInitialized; }
