/*
 * Brings the process up through the order of AddonHost's members: Machine's constructor runs
 * first, then the module is loaded, then it is registered, and destruction goes the other way.
 */
#include "host/cli/addon_host.h"

#include "host/debug/debug_manager_registration.h"
#include "platform/com/apartment.h"

namespace ombrix::cli {

AddonHost::Machine::Machine(const host::EmulationSettings& emulation) {
  host::RegisterBrowserModules(emulation);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  host::debug::RegisterMachineDebugManager();
}

AddonHost::Machine::~Machine() { CoUninitialize(); }

AddonHost::AddonHost(const host::EmulationSettings& emulation) : m_machine(emulation), m_registered(m_addon.Register()) {}

}  // namespace ombrix::cli
