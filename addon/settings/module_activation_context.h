// The module's activation context (its manifest, resource type 24, id 2, which asks for the
// version 6 common controls), made current for the life of the object.
#pragma once

#include "platform/base/types.h"

class CModuleActivationScope {
 public:
  CModuleActivationScope();
  // Deactivates and releases, keeping the thread's last error as it was.
  ~CModuleActivationScope();
  CModuleActivationScope(const CModuleActivationScope&) = delete;
  CModuleActivationScope& operator=(const CModuleActivationScope&) = delete;

 private:
  HANDLE m_hContext;
  ULONG_PTR m_cookie = 0;
  bool m_active = false;
};
