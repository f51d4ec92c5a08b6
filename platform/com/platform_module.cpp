#include "platform/com/platform_module.h"

namespace ombrix::com {

ComModule& PlatformModule() {
  // Never destroyed: objects released during static destruction still unlock it.
  static ComModule* const module = new ComModule;
  return *module;
}

}  // namespace ombrix::com
