/*
 * Holds the host's one COM module, built on first use.
 */
#include "host/dom/host_com_module.h"

namespace ombrix::host {

com::ComModule& HostComModule() {
  static com::ComModule module;
  return module;
}

}  // namespace ombrix::host
