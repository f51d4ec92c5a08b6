/*
 * Holds the module in a function-local static, built on first use.
 */
#include "host/script/host_com_module.h"

namespace ombrix::host {

ombrix::com::ComModule& hostComModule() {
  static ombrix::com::ComModule module;
  return module;
}

}  // namespace ombrix::host
