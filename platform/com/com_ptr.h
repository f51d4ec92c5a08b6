// ComPtr<T>: owns one reference to a COM interface; copies add a reference, destruction
// releases it. As<U>() asks the object for another interface through QueryInterface.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/com/unknown.h"

namespace ombrix::com {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Adds a reference to a pointer that the caller keeps.
  explicit ComPtr(T* pointer) : m_pointer(pointer) { AddRefPointer(); }
  ComPtr(const ComPtr& other) : m_pointer(other.m_pointer) { AddRefPointer(); }
  ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  ComPtr(const ComPtr<U>& other) : m_pointer(other.Get()) {
    AddRefPointer();
  }
  ~ComPtr() { Reset(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_pointer, other.m_pointer);
    return *this;
  }

  // Takes over a reference that the caller already owns (a creation or out parameter).
  static ComPtr Adopt(T* pointer) {
    ComPtr result;
    result.m_pointer = pointer;
    return result;
  }

  T* Get() const { return m_pointer; }
  T* operator->() const { return m_pointer; }
  T& operator*() const { return *m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }

  // Releases what is held and answers the slot for an out parameter.
  T** ReleaseAndGetAddressOf() {
    Reset();
    return &m_pointer;
  }
  // The slot for an out parameter as void**, after releasing what is held.
  void** ReleaseAndGetVoidAddress() { return reinterpret_cast<void**>(ReleaseAndGetAddressOf()); }

  void Reset() {
    if (T* old = std::exchange(m_pointer, nullptr)) old->Release();
  }
  // Hands the reference to the caller.
  [[nodiscard]] T* Detach() { return std::exchange(m_pointer, nullptr); }

  // Copies the pointer into an out parameter with its own reference.
  HRESULT CopyTo(T** out) const {
    if (!out) return E_POINTER;
    *out = m_pointer;
    if (m_pointer) m_pointer->AddRef();
    return S_OK;
  }

  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    if (!out) return E_POINTER;
    if (!m_pointer) {
      out->Reset();
      return E_POINTER;
    }
    return m_pointer->QueryInterface(IidOf<U>(), out->ReleaseAndGetVoidAddress());
  }
  // The other interface, or null when the object does not offer it.
  template <class U>
  ComPtr<U> As() const {
    ComPtr<U> result;
    As(&result);
    return result;
  }

  friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_pointer == b.m_pointer; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_pointer == nullptr; }

 private:
  void AddRefPointer() {
    if (m_pointer) m_pointer->AddRef();
  }

  T* m_pointer = nullptr;
};

// Whether two interface pointers belong to one object: their IUnknown pointers are equal.
bool IsSameObject(IUnknown* a, IUnknown* b);

}  // namespace ombrix::com
