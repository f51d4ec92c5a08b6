// Small interfaces and objects that the COM tests implement and call.
#pragma once

#include "platform/com/class_factory.h"
#include "platform/com/object.h"

struct IThing : public IUnknown {
  virtual HRESULT GetValue(LONG* value) = 0;
};
OMBRIX_INTERFACE_ID(IThing, "{6A1E0F10-0000-4000-8000-000000000001}");

struct IOther : public IUnknown {
  virtual HRESULT Twice(LONG in, LONG* out) = 0;
};
OMBRIX_INTERFACE_ID(IOther, "{6A1E0F10-0000-4000-8000-000000000002}");

// Neither class below lists this interface, so it serves to ask an object for something it does
// not support.
struct INotImplemented : public IUnknown {};
OMBRIX_INTERFACE_ID(INotImplemented, "{6A1E0F10-0000-4000-8000-000000000003}");

namespace ombrix::test {

// The threading model is a parameter, so the same two-interface object can be tested under both
// models. The default value of 7 lets a caller recognise an object built without arguments.
template <class Model>
class TestThing : public com::ComObjectRoot<Model>, public IThing, public IOther {
 public:
  using Interfaces = com::InterfaceList<IThing, IOther>;

  explicit TestThing(LONG value = 7) : m_value(value) {}
  HRESULT GetValue(LONG* value) override {
    *value = m_value;
    return S_OK;
  }
  HRESULT Twice(LONG in, LONG* out) override {
    *out = in * 2;
    return S_OK;
  }
  // Makes the root's ControllingUnknown() reachable from tests. The this-> is required because the
  // base class depends on Model.
  IUnknown* Controlling() const { return this->ControllingUnknown(); }

 private:
  LONG m_value;
};

using ApartmentThing = TestThing<com::ApartmentThreaded>;
using FreeThing = TestThing<com::FreeThreaded>;

class LonerThing : public com::ComObjectRoot<com::ApartmentThreaded>, public IThing {
 public:
  using Interfaces = com::InterfaceList<IThing>;
  static constexpr bool kAggregatable = false;
  // The fixed 1 differs from TestThing's default of 7, which tells the two apart.
  HRESULT GetValue(LONG* value) override {
    *value = 1;
    return S_OK;
  }
};

// Counts its own references so that a test sees what the inner object does to the outer.
inline ULONG ReferenceCount(IUnknown* object) {
  // The pair leaves the count unchanged, and Release reports it.
  object->AddRef();
  return object->Release();
}

}  // namespace ombrix::test
