// Where console entries and captured errors are filed: the browser helper object of the
// window. The sink takes ownership of each entry.
#pragma once

#include <memory>

#include "addon/console/js_error_info.h"

class IEntrySink {
 public:
  virtual void AddEntry(std::unique_ptr<CJSErrorInfo> entry) = 0;

 protected:
  ~IEntrySink() = default;
};
