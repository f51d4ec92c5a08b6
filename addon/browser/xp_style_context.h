// Activates the module's own manifest (resource 24, id 2) around the creation of the module's
// windows, so that they are drawn with the system's visual styles. The activation-context
// calls are looked up by name; where the system lacks them nothing is activated.
#pragma once

#include "platform/base/types.h"

class CXPStyleContext {
 public:
  CXPStyleContext();
  virtual ~CXPStyleContext();
  CXPStyleContext(const CXPStyleContext&) = delete;
  CXPStyleContext& operator=(const CXPStyleContext&) = delete;

  bool IsActive() const { return m_hActCtx != nullptr; }

 private:
  HANDLE m_hActCtx = nullptr;
  ULONG_PTR m_ulActivationCookie = 0;
};
