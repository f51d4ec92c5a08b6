// A name inside a dialog or menu template: absent, a number (0xFFFF then the number in the
// template), or a NUL-terminated UTF-16 text.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace ombrix::resources {

struct TemplateName {
  std::optional<WORD> ordinal;
  std::u16string text;

  bool IsEmpty() const { return !ordinal && text.empty(); }
  bool operator==(const TemplateName&) const = default;
};

}  // namespace ombrix::resources
