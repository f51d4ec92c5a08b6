// IUnknown, the root of every COM interface: identity and lifetime. Methods are called
// directly on the object (in process, no marshalling).
#pragma once

#include <type_traits>

#include "platform/base/winerror.h"
#include "platform/com/guid.h"
#include "platform/com/interface_id.h"

#define STDMETHODCALLTYPE
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

struct IUnknown {
  // *object is set to the interface asked for (with one reference added) or to null.
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // Typed form: the IID comes from the pointer's type.
  template <class Interface>
  HRESULT QueryInterface(Interface** object) {
    return QueryInterface(ombrix::com::IidOf<Interface>(), reinterpret_cast<void**>(object));
  }

 protected:
  ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

OMBRIX_INTERFACE_ID(IUnknown, "{00000000-0000-0000-C000-000000000046}");
