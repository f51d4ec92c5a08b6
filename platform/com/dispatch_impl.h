// The dispatch helper: DispatchImpl<Interface, Library, Methods...> implements the four
// IDispatch methods of a dual interface from the module's type library, so that a class
// declares its methods once, in the interface (and the library source). Methods lists the
// interface's member functions in the order the library declares the members (the virtual
// table order); the binding is checked against the library on first use, and a mismatch
// makes every call fail with TYPE_E_TYPEMISMATCH (CheckDispatchBinding reports it).
//
//   struct ISample : public IDispatch {
//     virtual HRESULT Say(BSTR text, VARIANT how) = 0;
//     virtual HRESULT get_Name(BSTR* pVal) = 0;
//   };
//   class CSample : public ComObjectRoot<ApartmentThreaded>,
//                   public DispatchImpl<ISample, g_typeLibrary, &ISample::Say, &ISample::get_Name> {
//     using Interfaces = InterfaceList<ISample, IDispatch>;
//     ...
//   };
//
// C++ parameter types: VARIANT, BSTR, LONG (also for int and SCODE), SHORT (also
// VARIANT_BOOL), DOUBLE (also DATE), FLOAT, ULONG, BYTE, IDispatch*, IUnknown*, SAFEARRAY*;
// an [out, retval] parameter is a pointer to one of these (VARIANT* included). Arguments are
// owned by the helper and valid for the duration of the call.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/com/dispatch_table.h"
#include "platform/com/type_library.h"

namespace ombrix::com {

template <class T>
struct DispatchParameter;

#define OMBRIX_DISPATCH_PARAMETER(Type, vtValue, field)                    \
  template <>                                                            \
  struct DispatchParameter<Type> {                                       \
    static constexpr VARTYPE vt = vtValue;                               \
    static Type From(VARIANT& argument) { return argument.field; }       \
  };                                                                     \
  template <>                                                            \
  struct DispatchParameter<Type*> {                                      \
    static constexpr VARTYPE vt = vtValue;                               \
    static constexpr bool result = true;                                 \
    static Type* From(VARIANT& result) { return &result.field; }         \
  }

OMBRIX_DISPATCH_PARAMETER(BSTR, VT_BSTR, bstrVal);
OMBRIX_DISPATCH_PARAMETER(LONG, VT_I4, lVal);
OMBRIX_DISPATCH_PARAMETER(SHORT, VT_I2, iVal);
OMBRIX_DISPATCH_PARAMETER(DOUBLE, VT_R8, dblVal);
OMBRIX_DISPATCH_PARAMETER(FLOAT, VT_R4, fltVal);
OMBRIX_DISPATCH_PARAMETER(ULONG, VT_UI4, ulVal);
OMBRIX_DISPATCH_PARAMETER(BYTE, VT_UI1, bVal);
OMBRIX_DISPATCH_PARAMETER(IDispatch*, VT_DISPATCH, pdispVal);
OMBRIX_DISPATCH_PARAMETER(IUnknown*, VT_UNKNOWN, punkVal);
OMBRIX_DISPATCH_PARAMETER(SAFEARRAY*, VT_ARRAY | VT_VARIANT, parray);
#undef OMBRIX_DISPATCH_PARAMETER

template <>
struct DispatchParameter<VARIANT> {
  static constexpr VARTYPE vt = VT_VARIANT;
  static VARIANT From(VARIANT& argument) { return argument; }
};
template <>
struct DispatchParameter<VARIANT*> {
  static constexpr VARTYPE vt = VT_VARIANT;
  static constexpr bool result = true;
  static VARIANT* From(VARIANT& result) { return &result; }
};

template <class T>
constexpr bool IsDispatchResult() {
  if constexpr (requires { DispatchParameter<T>::result; }) {
    return DispatchParameter<T>::result;
  } else {
    return false;
  }
}

template <class Interface, auto Method, class = decltype(Method)>
struct BoundDispatchMethod;

template <class Interface, auto Method, class Owner, class... Parameters>
struct BoundDispatchMethod<Interface, Method, HRESULT (Owner::*)(Parameters...)> {
  static_assert(std::is_base_of_v<Owner, Interface>, "the method belongs to another interface");

  static constexpr std::array<NativeParameter, sizeof...(Parameters)> kParameters = {
      NativeParameter{DispatchParameter<Parameters>::vt, IsDispatchResult<Parameters>()}...};

  static HRESULT Invoke(void* object, VARIANT* arguments, VARIANT* result) {
    return Call(static_cast<Interface*>(object), arguments, result, std::index_sequence_for<Parameters...>{});
  }

  template <std::size_t... Index>
  static HRESULT Call(Interface* object, [[maybe_unused]] VARIANT* arguments, [[maybe_unused]] VARIANT* result,
                      std::index_sequence<Index...>) {
    return (static_cast<Owner*>(object)->*Method)(
        DispatchParameter<Parameters>::From(IsDispatchResult<Parameters>() ? *result : arguments[Index])...);
  }

  static constexpr NativeMethod Describe() { return NativeMethod{kParameters, &Invoke}; }
};

// Binds the methods to the interface of the library: the table, or the failure and its reason.
struct DispatchBinding {
  HRESULT result = E_UNEXPECTED;
  std::string problem;
  std::unique_ptr<const DispatchTable> table;
};

template <class Interface, ModuleTypeLibrary& Library, auto... Methods>
const DispatchBinding& BindDispatch() {
  static const DispatchBinding binding = [] {
    static constexpr std::array<NativeMethod, sizeof...(Methods)> kMethods = {
        BoundDispatchMethod<Interface, Methods>::Describe()...};
    DispatchBinding made;
    std::shared_ptr<const InterfaceDescription> description;
    made.result = Library.GetInterface(IidOf<Interface>(), &description);
    if (FAILED(made.result)) {
      made.problem = "the type library does not describe the interface";
    } else {
      made.result = DispatchTable::Create(std::move(description), kMethods, &made.table, &made.problem);
    }
    return made;
  }();
  return binding;
}

template <class Interface, ModuleTypeLibrary& Library, auto... Methods>
class DispatchImpl : public Interface {
 public:
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_INVALIDARG;
    *count = 1;
    return S_OK;
  }

  HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** typeInfo) override {
    if (!typeInfo) return E_POINTER;
    *typeInfo = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return Library.GetTypeInfoOfGuid(IidOf<Interface>(), typeInfo);
  }

  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    const DispatchBinding& binding = Binding();
    if (FAILED(binding.result)) return binding.result;
    return binding.table->GetIDsOfNames(iid, names, count, locale, ids);
  }

  HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override {
    const DispatchBinding& binding = Binding();
    if (FAILED(binding.result)) return binding.result;
    return binding.table->Invoke(static_cast<Interface*>(this), member, iid, locale, flags, params, result, exception,
                                 argumentError);
  }

  static const DispatchBinding& Binding() { return BindDispatch<Interface, Library, Methods...>(); }
};

// S_OK when the class's binding matches its type library; otherwise the failure, and the
// reason through *problem. For the tests of classes that use DispatchImpl.
template <class Dispatch>
HRESULT CheckDispatchBinding(std::string* problem) {
  const DispatchBinding& binding = Dispatch::Binding();
  if (problem) *problem = binding.problem;
  return binding.result;
}

}  // namespace ombrix::com
