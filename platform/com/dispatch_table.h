// The generic half of the dispatch helper: serves GetIDsOfNames and Invoke of an interface
// from its type-library description and calls the bound C++ methods with the arguments
// converted to their declared types. dispatch_impl.h binds a class's methods to it.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/typelib_source.h"

namespace ombrix::com {

// One parameter as the C++ method takes it: its automation type, and whether it is the
// [out, retval] pointer.
struct NativeParameter {
  VARTYPE type;
  bool result;
};

// Calls the bound method on object: arguments[k] holds parameter k converted to its declared
// type (owned by the caller); the result parameter points into *result, whose type is set.
using NativeInvoker = HRESULT (*)(void* object, VARIANT* arguments, VARIANT* result);

struct NativeMethod {
  std::span<const NativeParameter> parameters;
  NativeInvoker invoke;
};

class DispatchTable {
 public:
  // Binds the interface's members, in their order, to the methods. TYPE_E_TYPEMISMATCH when
  // the count or a parameter does not match; *problem then says which.
  static HRESULT Create(std::shared_ptr<const InterfaceDescription> description, std::span<const NativeMethod> methods,
                        std::unique_ptr<const DispatchTable>* table, std::string* problem);

  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) const;
  // Arguments arrive in reverse order; named DISPID_PROPERTYPUT carries a put's value; named
  // arguments are the parameters' positions. Omitted [optional] parameters become VT_ERROR
  // with DISP_E_PARAMNOTFOUND; a vararg method's last parameter gathers the remaining
  // arguments into a SAFEARRAY of VARIANT (lower bound 0); by-reference arguments are
  // dereferenced. A failing method gives DISP_E_EXCEPTION with its code in exception->scode.
  HRESULT Invoke(void* object, DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) const;

  const InterfaceDescription& description() const { return *m_description; }

 private:
  struct Binding {
    const MemberDescription* member;
    NativeInvoker invoke;
  };

  DispatchTable(std::shared_ptr<const InterfaceDescription> description, std::vector<Binding> bindings)
      : m_description(std::move(description)), m_bindings(std::move(bindings)) {}

  // The member of that id whose kind the flags ask for.
  const Binding* Find(DISPID member, WORD flags) const;

  std::shared_ptr<const InterfaceDescription> m_description;
  std::vector<Binding> m_bindings;
};

}  // namespace ombrix::com
