// A script object seen from COM: IDispatch over a value of one heap. DISPID_VALUE gets the
// object's text (or calls it, when it is a function), member -2700 gets an array-like
// object's elements as a SAFEARRAY of VARIANT, and named members are its properties and
// methods. Use on the heap's thread; after the heap has gone every call fails.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/script/engine_state.h"
#include "platform/com/object.h"

namespace ombrix::host::script {

constexpr DISPID kDispidArrayElements = -2700;

class ScriptObject : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDispatch>;

  ScriptObject(ScriptHeap::State& state, std::string stashKey);
  ~ScriptObject();

  // Wraps the value at index (an object) and answers it with one reference.
  static IDispatch* wrap(ScriptHeap::State& state, duk_context* context, duk_idx_t index);
  // Pushes the wrapped object; false after the heap has gone.
  bool push(duk_context* context) const;

  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** typeInfo) override;
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

 private:
  bool alive() const { return !m_lifetime.expired(); }

  ScriptHeap::State& m_state;
  std::weak_ptr<int> m_lifetime;
  std::string m_stashKey;
  std::vector<std::u16string> m_names;  // DISPID n is m_names[n - 1]
};

}  // namespace ombrix::host::script
