// Base classes for implementing COM objects.
//
//   class CThing : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
//                  public IThing, public IObjectSafety {
//    public:
//     using Interfaces = ombrix::com::InterfaceList<IThing, ombrix::com::Via<IDispatch, IThing>,
//                                                   IObjectSafety>;
//     ... the interfaces' methods, except those of IUnknown ...
//   };
//
// ComObject<CThing> is the concrete class: it supplies QueryInterface from the Interfaces
// table (IUnknown always answers the one identity pointer), the reference count of the
// threading model (a plain counter for apartment objects, an atomic one for free-threaded
// objects) and aggregation: created with an outer unknown, every interface delegates to the
// outer object and the creator receives the inner, non-delegating IUnknown. A class that
// cannot be aggregated declares `static constexpr bool kAggregatable = false;`. Each live
// object holds one lock on its ComModule.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/com/com_ptr.h"
#include "platform/com/module.h"
#include "platform/com/unknown.h"

namespace ombrix::com {

class PlainReferenceCount {
 public:
  ULONG Increment() { return ++m_value; }
  ULONG Decrement() { return --m_value; }

 private:
  ULONG m_value = 0;
};

class AtomicReferenceCount {
 public:
  ULONG Increment() { return m_value.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Decrement() { return m_value.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<ULONG> m_value{0};
};

struct ApartmentThreaded {
  using ReferenceCount = PlainReferenceCount;
};
struct FreeThreaded {
  using ReferenceCount = AtomicReferenceCount;
};

// An interface table entry that reaches Interface through the base Path, for interfaces
// that the class inherits more than once (IDispatch of two dual interfaces).
template <class Interface, class Path>
struct Via {};

template <class... Entries>
struct InterfaceList {};

template <class Entry>
struct InterfaceEntry {
  template <class Object>
  static Entry* Cast(Object* object) {
    return static_cast<Entry*>(object);
  }
  static constexpr const IID& iid = IidOf<Entry>();
};

template <class Interface, class Path>
struct InterfaceEntry<Via<Interface, Path>> {
  template <class Object>
  static Interface* Cast(Object* object) {
    return static_cast<Interface*>(static_cast<Path*>(object));
  }
  static constexpr const IID& iid = IidOf<Interface>();
};

template <class T>
class ComObject;

template <class ThreadingModel>
class ComObjectRoot {
 public:
  static constexpr bool kAggregatable = true;

  // Runs once the object is complete and holds a reference; a failure ends the creation.
  HRESULT FinalConstruct() { return S_OK; }

 protected:
  ComObjectRoot() = default;
  ~ComObjectRoot() = default;
  ComObjectRoot(const ComObjectRoot&) = delete;
  ComObjectRoot& operator=(const ComObjectRoot&) = delete;

  // The outer object when aggregated, else the object's own IUnknown.
  IUnknown* ControllingUnknown() const { return m_controllingUnknown; }
  ComModule& Module() const { return *m_module; }

 private:
  template <class>
  friend class ComObject;

  typename ThreadingModel::ReferenceCount m_references;
  IUnknown* m_controllingUnknown = nullptr;
  ComModule* m_module = nullptr;
};

template <class T>
class ComObject final : public T {
 public:
  // Creates an object and answers the interface iid. With an outer unknown the object is
  // aggregated and iid must be IID_IUnknown; otherwise CLASS_E_NOAGGREGATION.
  template <class... Args>
  static HRESULT CreateInstance(ComModule& module, IUnknown* outer, REFIID iid, void** object, Args&&... args) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer && (!T::kAggregatable || !IsEqualIID(iid, IID_IUnknown))) return CLASS_E_NOAGGREGATION;
    ComObject* created = nullptr;
    HRESULT hr = Construct(module, outer, &created, std::forward<Args>(args)...);
    if (FAILED(hr)) return hr;
    hr = created->m_inner.QueryInterface(iid, object);
    created->m_inner.Release();
    return hr;
  }

  // Creates a free-standing object and hands its implementation pointer to the caller.
  template <class... Args>
  static HRESULT Create(ComModule& module, ComPtr<ComObject>* out, Args&&... args) {
    if (!out) return E_POINTER;
    ComObject* created = nullptr;
    HRESULT hr = Construct(module, nullptr, &created, std::forward<Args>(args)...);
    *out = ComPtr<ComObject>::Adopt(created);
    return hr;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return this->m_controllingUnknown->QueryInterface(iid, object);
  }
  ULONG AddRef() override { return this->m_controllingUnknown->AddRef(); }
  ULONG Release() override { return this->m_controllingUnknown->Release(); }

 private:
  // The non-delegating IUnknown: the object's identity when it stands alone, what the outer
  // object holds when aggregated.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(ComObject& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return m_owner.FindInterface(iid, object); }
    ULONG AddRef() override { return m_owner.m_references.Increment(); }
    ULONG Release() override {
      ULONG remaining = m_owner.m_references.Decrement();
      if (remaining == 0) delete &m_owner;
      return remaining;
    }

   private:
    ComObject& m_owner;
  };

  // A complete object holding one reference of the creator, or a failure and nothing.
  template <class... Args>
  static HRESULT Construct(ComModule& module, IUnknown* outer, ComObject** out, Args&&... args) {
    ComObject* created = nullptr;
    try {
      created = new ComObject(module, outer, std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    created->m_inner.AddRef();
    HRESULT hr = created->FinalConstruct();
    if (FAILED(hr)) {
      created->m_inner.Release();
      return hr;
    }
    *out = created;
    return S_OK;
  }

  template <class... Args>
  ComObject(ComModule& module, IUnknown* outer, Args&&... args) : T(std::forward<Args>(args)...), m_inner(*this) {
    this->m_module = &module;
    this->m_controllingUnknown = outer ? outer : &m_inner;
    module.Lock();
  }
  ~ComObject() { this->m_module->Unlock(); }

  HRESULT FindInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      m_inner.AddRef();
      *object = &m_inner;
      return S_OK;
    }
    FindInTable(iid, object, typename T::Interfaces{});
    return *object ? S_OK : E_NOINTERFACE;
  }

  template <class... Entries>
  void FindInTable(REFIID iid, void** object, InterfaceList<Entries...>) {
    (TryEntry<Entries>(iid, object) || ...);
  }

  template <class Entry>
  bool TryEntry(REFIID iid, void** object) {
    if (!IsEqualIID(iid, InterfaceEntry<Entry>::iid)) return false;
    auto* found = InterfaceEntry<Entry>::Cast(static_cast<T*>(this));
    found->AddRef();
    *object = found;
    return true;
  }

  InnerUnknown m_inner;
};

}  // namespace ombrix::com
