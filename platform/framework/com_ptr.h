// CComPtr and CComQIPtr, the class framework's interface pointers: each method is the
// reference-counting call it stands for. CComQIPtr<T> asks any pointer it is given for T.
#pragma once

#include <memory>
#include <utility>

#include "platform/com/activation.h"
#include "platform/com/unknown.h"

template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(std::nullptr_t) {}
  CComPtr(T* pointer) : p(pointer) { AddRefPointer(); }
  CComPtr(const CComPtr& other) : p(other.p) { AddRefPointer(); }
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* pointer) {
    if (pointer) pointer->AddRef();
    Release();
    p = pointer;
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {
      Release();
      p = std::exchange(other.p, nullptr);
    }
    return *this;
  }

  operator T*() const { return p; }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
  bool operator!() const { return p == nullptr; }
  // The slot for an out parameter; what was held is released first.
  T** operator&() {
    Release();
    return &p;
  }

  void Release() {
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  // Takes over a reference the caller owns.
  void Attach(T* pointer) {
    Release();
    p = pointer;
  }
  [[nodiscard]] T* Detach() { return std::exchange(p, nullptr); }
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = p;
    AddRefPointer();
    return S_OK;
  }
  template <class Q>
  HRESULT QueryInterface(Q** out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!p) return E_POINTER;
    return p->QueryInterface(ombrix::com::IidOf<Q>(), reinterpret_cast<void**>(out));
  }
  // A new object of the class (CoCreateInstance) asked for T; what was held is released.
  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
    Release();
    return ::CoCreateInstance(clsid, outer, context, ombrix::com::IidOf<T>(), reinterpret_cast<void**>(&p));
  }
  // Whether other is the same COM object (compared by their IUnknown).
  bool IsEqualObject(IUnknown* other) const;

  T* p = nullptr;

 private:
  void AddRefPointer() const {
    if (p) p->AddRef();
  }
};

template <class T>
bool CComPtr<T>::IsEqualObject(IUnknown* other) const {
  if (!p || !other) return static_cast<IUnknown*>(p) == other;
  CComPtr<IUnknown> mine;
  CComPtr<IUnknown> theirs;
  p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine));
  other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
  return mine && mine.p == theirs.p;
}

template <class T>
class CComQIPtr : public CComPtr<T> {
 public:
  CComQIPtr() = default;
  CComQIPtr(std::nullptr_t) {}
  CComQIPtr(T* pointer) : CComPtr<T>(pointer) {}
  CComQIPtr(const CComQIPtr& other) : CComPtr<T>(other.p) {}
  // Asks the object for T; null when it does not offer it.
  CComQIPtr(IUnknown* object)
    requires(!std::is_same_v<T, IUnknown>)
  {
    Query(object);
  }
  CComQIPtr& operator=(T* pointer) {
    CComPtr<T>::operator=(pointer);
    return *this;
  }
  CComQIPtr& operator=(const CComQIPtr& other) {
    CComPtr<T>::operator=(other.p);
    return *this;
  }
  CComQIPtr& operator=(IUnknown* object)
    requires(!std::is_same_v<T, IUnknown>)
  {
    T* previous = this->Detach();
    Query(object);
    if (previous) previous->Release();
    return *this;
  }

 private:
  void Query(IUnknown* object) {
    if (object) object->QueryInterface(ombrix::com::IidOf<T>(), reinterpret_cast<void**>(&this->p));
  }
};
