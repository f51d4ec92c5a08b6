/*
 * Checks how values cross between scripts and COM, in both directions. Script results come out as
 * VARIANTs, and script objects are called from outside through IDispatch. The other way, host
 * functions and a small COM object are put into the window for scripts to use. Identity and
 * lifetime are checked too: an object that crosses twice must be the same one, and the heap must
 * give up its references when it goes.
 */
#include <gtest/gtest.h>

#include "host/script/host_com_module.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"

namespace ombrix::host::script {
namespace {

const DocumentNames kPage{u"Page", u"page.html", u"http://test/page.html"};

// Clears itself at the end of its scope, which frees a string or releases an object it holds.
struct Variant : VARIANT {
  Variant() { VariantInit(this); }
  ~Variant() { VariantClear(this); }
  // The length comes from the BSTR itself, so embedded nulls survive. Any other type reads as "?",
  // which makes a comparison fail visibly.
  std::u16string text() const { return vt == VT_BSTR ? std::u16string(bstrVal, SysStringLen(bstrVal)) : u"?"; }
};

// A COM object with a read-write property "value" and a method "twice".
class Counter : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDispatch>;
  // Counts the living objects, so that a test can tell when the last reference is gone.
  static inline int s_live = 0;
  Counter() { ++s_live; }
  ~Counter() { --s_live; }
  LONG m_value = 0;

  HRESULT GetTypeInfoCount(UINT* count) override { return *count = 0, S_OK; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    // Only the first name is looked up, and its case matters. The ids given here, 1 and 2, are
    // what Invoke expects.
    const std::u16string name(names[0]);
    *ids = name == u"value" ? 1 : name == u"twice" ? 2 : DISPID_UNKNOWN;
    return *ids == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (member == 1 && (flags & DISPATCH_PROPERTYPUT)) {
      // By the rules of IDispatch a property put passes the new value as a named argument, so the
      // bridge has to mark it that way.
      if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) return E_INVALIDARG;
      m_value = params->rgvarg[0].lVal;
      return S_OK;
    }
    if (member == 1 && (flags & DISPATCH_PROPERTYGET)) {
      result->vt = VT_I4;
      result->lVal = m_value;
      return S_OK;
    }
    if (member == 2 && (flags & DISPATCH_METHOD)) {
      // A wrong type is refused like a wrong count, which lets a test provoke a failure with a
      // single string argument.
      if (params->cArgs != 1 || params->rgvarg[0].vt != VT_I4) return DISP_E_BADPARAMCOUNT;
      result->vt = VT_I4;
      result->lVal = params->rgvarg[0].lVal * 2;
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
};

// Gives each test a fresh heap and window. The reporter does nothing, because errors are expected
// in some tests and are checked through their results.
class VariantBridge : public ::testing::Test {
 protected:
  VariantBridge() : heap(std::make_unique<ScriptHeap>()), window(heap->createWindow()) {
    heap->setErrorReporter([](const ScriptErrorReport&) {});
  }
  Variant eval(std::u16string_view text) {
    Variant value;
    EXPECT_EQ(window->evaluateToVariant(kPage, text, &value), S_OK) << std::string(text.begin(), text.end());
    return value;
  }
  // Calls a member as a COM client would: first its id by name, then Invoke. An empty name goes to
  // the object's default value. Arguments must come last first, as DISPPARAMS wants them.
  HRESULT invoke(IDispatch* object, std::u16string name, WORD flags, std::vector<VARIANT> reversed, VARIANT* result) {
    DISPID id = DISPID_VALUE;
    if (!name.empty()) {
      LPOLESTR names[] = {name.data()};
      const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
      if (FAILED(hr)) return hr;
    }
    // No named arguments are passed, so this suits calls and property reads but not property puts.
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return object->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
  }
  std::unique_ptr<ScriptHeap> heap;
  std::unique_ptr<ScriptWindow> window;
};

TEST_F(VariantBridge, ScriptValuesBecomeTheirVariantTypes) {
  // Numbers become VT_I4 when a 32-bit integer holds them exactly. 2147483648 is one past the
  // largest, and -0 would lose its sign, so both become VT_R8.
  const struct {
    const char16_t* text;
    VARTYPE type;
  } cases[] = {{u"42", VT_I4}, {u"-2147483648", VT_I4}, {u"2147483648", VT_R8}, {u"2.5", VT_R8},
               {u"-0", VT_R8}, {u"'x'", VT_BSTR}, {u"true", VT_BOOL}, {u"undefined", VT_EMPTY},
               {u"null", VT_NULL}, {u"({})", VT_DISPATCH}, {u"(function () {})", VT_DISPATCH}};
  for (const auto& c : cases) EXPECT_EQ(eval(c.text).vt, c.type) << std::u16string_view(c.text).size();
  EXPECT_EQ(eval(u"42").lVal, 42);
  EXPECT_EQ(eval(u"2.5").dblVal, 2.5);
  EXPECT_EQ(eval(u"true").boolVal, VARIANT_TRUE);
  EXPECT_EQ(eval(u"'h\u00e9'").text(), u"h\u00e9");
}

TEST_F(VariantBridge, ScriptObjectAnswersItsTextElementsAndMembers) {
  auto object = eval(u"({ a: 1, add: function (x, y) { return x + y; }, toString: function () { return 'obj'; } })");
  Variant text;
  // Reading the default value of a script object calls its toString.
  ASSERT_EQ(invoke(object.pdispVal, u"", DISPATCH_PROPERTYGET, {}, &text), S_OK);
  EXPECT_EQ(text.text(), u"obj");
  Variant a;
  ASSERT_EQ(invoke(object.pdispVal, u"a", DISPATCH_PROPERTYGET, {}, &a), S_OK);
  EXPECT_EQ(a.lVal, 1);
  VARIANT x{}, y{};
  x.vt = y.vt = VT_I4;
  x.lVal = 2;
  y.lVal = 3;
  Variant sum;
  // The arguments are reversed, so the script sees add(2, 3).
  ASSERT_EQ(invoke(object.pdispVal, u"add", DISPATCH_METHOD, {y, x}, &sum), S_OK);
  EXPECT_EQ(sum.lVal, 5);
  Variant missing;
  EXPECT_EQ(invoke(object.pdispVal, u"nothing", DISPATCH_PROPERTYGET, {}, &missing), DISP_E_UNKNOWNNAME);

  auto array = eval(u"[1, 'two', null]");
  Variant elements;
  // A reserved id returns all elements of a script array in one SAFEARRAY, sparing a call per
  // index.
  ASSERT_EQ(array.pdispVal->Invoke(kDispidScriptArrayElements, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &elements,
                                   nullptr, nullptr),
            S_OK);
  ASSERT_EQ(elements.vt, VT_ARRAY | VT_VARIANT);
  LONG upper = -1;
  SafeArrayGetUBound(elements.parray, 1, &upper);
  // The upper bound is inclusive: three elements from 0 give 2.
  ASSERT_EQ(upper, 2);
  const VARTYPE expected[] = {VT_I4, VT_BSTR, VT_NULL};
  for (LONG i = 0; i <= upper; ++i) {
    Variant element;
    // SafeArrayGetElement hands out a copy, which each turn's Variant clears.
    SafeArrayGetElement(elements.parray, &i, &element);
    EXPECT_EQ(element.vt, expected[i]);
  }
}

TEST_F(VariantBridge, FunctionsAreCalledThroughTheirValueAndErrorsBecomeExceptions) {
  auto twice = eval(u"(function (n) { return n * 2; })");
  VARIANT n{};
  n.vt = VT_I4;
  n.lVal = 21;
  Variant result;
  // A function is called through its default value, hence the empty name.
  ASSERT_EQ(invoke(twice.pdispVal, u"", DISPATCH_METHOD, {n}, &result), S_OK);
  EXPECT_EQ(result.lVal, 42);
  auto thrower = eval(u"(function () { throw new Error('nope'); })");
  EXCEPINFO exception{};
  DISPPARAMS none{};
  Variant ignored;
  // The thrown error arrives as DISP_E_EXCEPTION, with its text in the EXCEPINFO.
  EXPECT_EQ(thrower.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, &ignored, &exception, nullptr),
            DISP_E_EXCEPTION);
  ASSERT_NE(exception.bstrDescription, nullptr);
  EXPECT_NE(std::u16string(exception.bstrDescription).find(u"nope"), std::u16string::npos);
  // The strings of an EXCEPINFO belong to the caller; SysFreeString accepts null if the source was
  // not set.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
}

TEST_F(VariantBridge, HostFunctionsTakeAndGiveVariants) {
  window->defineFunction(u"hostSum", [](std::span<const VARIANT> arguments, VARIANT* result) {
    LONG total = 0;
    for (const auto& argument : arguments) {
      // A failure code from a host function reaches the script as an exception it can catch, as
      // the call with 'x' below shows.
      if (argument.vt != VT_I4) return DISP_E_TYPEMISMATCH;
      total += argument.lVal;
    }
    result->vt = VT_I4;
    result->lVal = total;
    return S_OK;
  });
  window->defineFunction(u"hostEcho", [](std::span<const VARIANT> arguments, VARIANT* result) {
    return arguments.empty() ? S_OK : VariantCopy(result, &arguments[0]);
  });
  EXPECT_EQ(eval(u"hostSum(1, 2, 3)").lVal, 6);
  EXPECT_EQ(eval(u"try { hostSum('x'); 'no' } catch (e) { 'caught' }").text(), u"caught");
  EXPECT_EQ(eval(u"var o = {}; hostEcho(o) === o").boolVal, VARIANT_TRUE) << "a script object crosses back as itself";
  EXPECT_EQ(eval(u"hostEcho([4, 5])[1]").lVal, 5);
}

TEST_F(VariantBridge, ComObjectsAreReachedThroughIDispatch) {
  {
    ombrix::com::ComPtr<ombrix::com::ComObject<Counter>> counter;
    ASSERT_EQ(ombrix::com::ComObject<Counter>::Create(hostComModule(), &counter), S_OK);
    VARIANT value{};
    value.vt = VT_DISPATCH;
    // The VARIANT only borrows the pointer from counter and is not cleared, so it must not release
    // it either.
    value.pdispVal = counter.Get();
    window->setProperty(u"counter", value);
    // One script covers a property put, a property read and a method call: 7 is stored, read back
    // and doubled to 14.
    EXPECT_EQ(eval(u"counter.value = 7; counter.twice(counter.value)").lVal, 14);
    EXPECT_EQ(counter->m_value, 7);
    EXPECT_EQ(eval(u"'value' in counter && !('other' in counter)").boolVal, VARIANT_TRUE);
    // A string makes Counter return a failure code, which the script must see as an exception.
    EXPECT_EQ(eval(u"try { counter.twice('x'); 'no' } catch (e) { 'caught' }").text(), u"caught");
    Variant back;
    ASSERT_EQ(window->getProperty(u"counter", &back), S_OK);
    EXPECT_EQ(back.vt, VT_DISPATCH);
    EXPECT_EQ(back.pdispVal, static_cast<IDispatch*>(counter.Get())) << "a COM object crosses back as itself";
  }
  // The references in counter and back ended with the block, so only the window's property keeps
  // the object alive.
  EXPECT_EQ(Counter::s_live, 1) << "the script still holds it";
  // The window goes before the heap that made it, and the count is checked only once both are
  // gone.
  window.reset();
  heap.reset();
  EXPECT_EQ(Counter::s_live, 0) << "the heap releases what scripts held";
}

}  // namespace
}  // namespace ombrix::host::script
