// The failure of one registry operation, carrying the system error code the call answers.
// Thrown inside the registry's implementation and caught at the API boundary only.
#pragma once

#include "platform/base/types.h"

namespace ombrix::registry {

struct RegistryError {
  LONG code;
};

}  // namespace ombrix::registry
