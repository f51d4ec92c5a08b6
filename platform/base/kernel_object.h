// Base of every object that a kernel HANDLE can name (events, threads, files). Internal to
// the platform: callers of the API only ever see the HANDLE values of the handle table.
#pragma once

namespace ombrix::kernel {

class KernelObject {
 public:
  KernelObject() = default;
  virtual ~KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
};

}  // namespace ombrix::kernel
