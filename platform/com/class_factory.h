// IClassFactory, the standard class factory ClassFactory<T> (one new object per request,
// aggregation as T allows, server locks counted on the module), and the class table that a
// server's DllGetClassObject answers from.
#pragma once

#include <span>

#include "platform/com/object.h"

struct IClassFactory : public IUnknown {
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
using LPCLASSFACTORY = IClassFactory*;

OMBRIX_INTERFACE_ID(IClassFactory, "{00000001-0000-0000-C000-000000000046}");

namespace ombrix::com {

// A factory is itself a live object of the module while someone holds it.
template <class T>
class ClassFactory : public ComObjectRoot<FreeThreaded>, public IClassFactory {
 public:
  using Interfaces = InterfaceList<IClassFactory>;
  static constexpr bool kAggregatable = false;

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    return ComObject<T>::CreateInstance(Module(), outer, iid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      Module().Lock();
    } else {
      Module().Unlock();
    }
    return S_OK;
  }

  // The factory of T asked for iid.
  static HRESULT Create(ComModule& module, REFIID iid, void** object) {
    return ComObject<ClassFactory>::CreateInstance(module, nullptr, iid, object);
  }
};

struct ClassEntry {
  const CLSID* clsid;
  HRESULT (*createFactory)(ComModule& module, REFIID iid, void** object);
};

template <class T>
constexpr ClassEntry MakeClassEntry(const CLSID& clsid) {
  return ClassEntry{&clsid, &ClassFactory<T>::Create};
}

// What DllGetClassObject answers: the factory of the class in the table, asked for iid, or
// CLASS_E_CLASSNOTAVAILABLE.
HRESULT GetClassObjectFromTable(std::span<const ClassEntry> classes, ComModule& module, REFCLSID clsid, REFIID iid,
                                void** object);

}  // namespace ombrix::com
