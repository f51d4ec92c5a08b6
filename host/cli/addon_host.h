// What a front end sets up before it opens browser windows with the add-on, for as long as the
// object lives: the browser the add-on sees (before any of its objects asks), the thread's
// apartment, the host's machine debug manager (the add-on's debugger attaches through it), and
// the add-on module loaded and registered, so that the windows create its objects. Windows
// opened meanwhile close before it ends.
#pragma once

#include "host/browser/browser_modules.h"
#include "host/cli/addon_entry.h"

namespace ombrix::cli {

class AddonHost {
 public:
  explicit AddonHost(const host::EmulationSettings& emulation = {});
  AddonHost(const AddonHost&) = delete;
  AddonHost& operator=(const AddonHost&) = delete;

  // Whether the module's DllRegisterServer succeeded.
  bool registered() const { return m_registered; }
  const LoadedAddon& addon() const { return m_addon; }

 private:
  // The process-wide part, ended (the apartment left) after the module is freed.
  struct Machine {
    explicit Machine(const host::EmulationSettings& emulation);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
  };

  Machine m_machine;
  LoadedAddon m_addon;
  bool m_registered;
};

}  // namespace ombrix::cli
