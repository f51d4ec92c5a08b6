// The module whose resources the framework's classes load, named for the life of the object.
// The one named before comes back after it: the add-on's start-up names its module once, and a
// test that left the executable named would take the resources from later ones in its program.
#pragma once

#include "platform/framework/resource_handle.h"

namespace ombrix::test {

class ResourceModuleScope {
 public:
  explicit ResourceModuleScope(HINSTANCE resources) : m_previous(AfxGetResourceHandle()) {
    AfxSetResourceHandle(resources);
  }
  ~ResourceModuleScope() { AfxSetResourceHandle(m_previous); }
  ResourceModuleScope(const ResourceModuleScope&) = delete;
  ResourceModuleScope& operator=(const ResourceModuleScope&) = delete;

 private:
  HINSTANCE m_previous;
};

}  // namespace ombrix::test
