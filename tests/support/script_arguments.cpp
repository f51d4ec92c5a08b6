/*
 * Builds the COM values a script call would carry. ToVariant turns one value into a VARIANT,
 * ArgumentsObject builds a fresh array of them at each successful Invoke, and ScriptCall wraps
 * such an object in a one-element array. SafeArrayPutElement stores a copy of an element, with its
 * own string or reference, so the local VARIANT is cleared after each put.
 */
#include "tests/support/script_arguments.h"

#include "platform/com/bstr.h"
#include "platform/com/object.h"

namespace ombrix::test {
namespace {

com::ComModule g_testModule;

class ArgumentsObject : public com::ComObjectRoot<com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = com::InterfaceList<IDispatch>;

  explicit ArgumentsObject(std::vector<ScriptValue> values) : m_values(std::move(values)) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    // The flag is tested as a bit, so a call that combines method and property get is accepted
    // too.
    if (member != -2700 || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_values.size()));
    for (LONG i = 0; i < static_cast<LONG>(m_values.size()); ++i) {
      VARIANT element = ToVariant(m_values[static_cast<size_t>(i)]);
      SafeArrayPutElement(array, &i, &element);
      // Frees the local BSTR, if there is one; the array keeps its own copy.
      VariantClear(&element);
    }
    // The result is initialised, not cleared, because it is an out parameter that may hold
    // garbage. The array then belongs to the caller, whose VariantClear destroys it.
    VariantInit(result);
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = array;
    return S_OK;
  }

 private:
  std::vector<ScriptValue> m_values;
};

}  // namespace

VARIANT ToVariant(const ScriptValue& value) {
  VARIANT v;
  VariantInit(&v);
  struct Visitor {
    VARIANT& v;
    void operator()(Undefined) { v.vt = VT_EMPTY; }
    void operator()(Null) { v.vt = VT_NULL; }
    void operator()(bool b) {
      v.vt = VT_BOOL;
      // Automation's true is -1 (all bits set), not 1, so the bool cannot be assigned directly.
      v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    void operator()(int i) {
      v.vt = VT_I4;
      v.lVal = i;
    }
    void operator()(double d) {
      v.vt = VT_R8;
      v.dblVal = d;
    }
    void operator()(const std::u16string& s) {
      v.vt = VT_BSTR;
      // The explicit length keeps null characters inside the string.
      v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
    }
    void operator()(Unconvertible) {
      v.vt = VT_ERROR;
      // The usual mark of an omitted optional argument; an error VARIANT has no text form.
      v.scode = DISP_E_PARAMNOTFOUND;
    }
  };
  std::visit(Visitor{v}, value);
  return v;
}

IDispatch* NewArgumentsObject(const std::vector<ScriptValue>& values) {
  IDispatch* object = nullptr;
  com::ComObject<ArgumentsObject>::CreateInstance(g_testModule, nullptr, IID_IDispatch,
                                                  reinterpret_cast<void**>(&object), values);
  return object;
}

ScriptCall::ScriptCall(const std::vector<ScriptValue>& values) : m_array(SafeArrayCreateVector(VT_VARIANT, 0, 1)) {
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  object.pdispVal = NewArgumentsObject(values);
  LONG index = 0;
  SafeArrayPutElement(m_array, &index, &object);
  // Drops the local reference. The array holds its own, which SafeArrayDestroy releases in the
  // destructor.
  VariantClear(&object);
}

ScriptCall::~ScriptCall() { SafeArrayDestroy(m_array); }

}  // namespace ombrix::test
