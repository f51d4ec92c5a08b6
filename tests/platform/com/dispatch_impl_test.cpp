/*
 * Checks that DispatchImpl turns a late-bound Invoke into a call of a typed C++ method. The type
 * library built from kSource supplies ids, names and parameter types, and the list of method
 * pointers given to the template supplies the code to run. SampleLogger implements the methods and
 * records some of the calls, while Arguments and Call build the DISPPARAMS and send them. The
 * interface, kSource and the pointer list describe the same ten members in the same order and have
 * to change together.
 */
#include "platform/com/dispatch_impl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/safearray.h"

struct ISampleLogger : public IDispatch {
  virtual HRESULT log(SAFEARRAY* psarray) = 0;
  // Stands for the library's assert. The names may differ because the method is bound by its place
  // in the list; assert itself is a macro in the C library.
  virtual HRESULT assertThat(VARIANT isValid, SAFEARRAY* psarray) = 0;
  virtual HRESULT profile(VARIANT title) = 0;
  virtual HRESULT Add(LONG a, LONG b, LONG* pVal) = 0;
  virtual HRESULT Concat(BSTR a, BSTR b, BSTR* pVal) = 0;
  virtual HRESULT Fail() = 0;
  virtual HRESULT get_provider(BSTR* pVal) = 0;
  virtual HRESULT get_level(LONG* pVal) = 0;
  virtual HRESULT put_level(LONG value) = 0;
  virtual HRESULT Echo(VARIANT value, VARIANT* pVal) = 0;
};
OMBRIX_INTERFACE_ID(ISampleLogger, "{6A1E0F10-0000-4000-8000-0000000000A1}");

namespace {

// The ids used by the tests come from here. Id 101 appears twice, so only the invoke flags tell
// the getter of level from its setter, and provider has a getter alone. In the two vararg members
// the last parameter is the array that takes the surplus arguments.
constexpr char kSource[] = R"(
[uuid(6A1E0F10-0000-4000-8000-0000000000B1), version(1.0), helpstring("Sample 1.0 Type Library")]
library SampleLib
{
  [object, uuid(6A1E0F10-0000-4000-8000-0000000000A1), dual, helpstring("ISampleLogger Interface")]
  interface ISampleLogger : IDispatch
  {
    [id(2), vararg] HRESULT log([in] SAFEARRAY(VARIANT) psarray);
    [id(7), vararg] HRESULT assert([in] VARIANT isValid, [in] SAFEARRAY(VARIANT) psarray);
    [id(15)] HRESULT profile([in, optional] VARIANT title);
    [id(20)] HRESULT Add([in] long a, [in] long b, [out, retval] long* pVal);
    [id(21)] HRESULT Concat([in] BSTR a, [in] BSTR b, [out, retval] BSTR* pVal);
    [id(22)] HRESULT Fail();
    [id(100), propget] HRESULT provider([out, retval] BSTR* pVal);
    [id(101), propget] HRESULT level([out, retval] long* pVal);
    [id(101), propput] HRESULT level([in] long value);
    [id(102)] HRESULT Echo([in] VARIANT value, [out, retval] VARIANT* pVal);
  };
  [uuid(6A1E0F10-0000-4000-8000-0000000000C1), helpstring("SampleLogger Class")]
  coclass SampleLogger
  {
    [default] interface ISampleLogger;
  };
};
)";

HRESULT LoadSampleLibrary(ITypeLib** library) { return ombrix::com::LoadTypeLibFromSource(kSource, library); }

// Serves as a template argument of DispatchImpl, so it must be an object with static storage.
// constinit makes the compiler reject an initializer that would have to run at startup.
constinit ombrix::com::ModuleTypeLibrary g_sampleLibrary(&LoadSampleLibrary);

// Converts into a separate VARIANT and leaves the input as it was. The text is copied by its
// counted length, and the converted string is freed before the return. A value that cannot become
// text yields "<fails>", which then shows up in the recorded call.
std::u16string TextOf(const VARIANT& value) {
  VARIANT text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return u"<fails>";
  std::u16string result(text.bstrVal, SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

// The order of the pointers is the binding: the first belongs to the first member in the library,
// and so on through all ten. The getter and setter of level are separate entries although they
// share an id.
class SampleLogger : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                     public ombrix::com::DispatchImpl<ISampleLogger, g_sampleLibrary, &ISampleLogger::log,
                                                      &ISampleLogger::assertThat, &ISampleLogger::profile,
                                                      &ISampleLogger::Add, &ISampleLogger::Concat, &ISampleLogger::Fail,
                                                      &ISampleLogger::get_provider, &ISampleLogger::get_level,
                                                      &ISampleLogger::put_level, &ISampleLogger::Echo> {
 public:
  using Interfaces = ombrix::com::InterfaceList<ISampleLogger, IDispatch>;

  HRESULT log(SAFEARRAY* psarray) override {
    calls.push_back(u"log" + Items(psarray));
    return S_OK;
  }
  HRESULT assertThat(VARIANT isValid, SAFEARRAY* psarray) override {
    calls.push_back(u"assert " + TextOf(isValid) + Items(psarray));
    return S_OK;
  }
  HRESULT profile(VARIANT title) override {
    // An omitted optional argument arrives as VT_ERROR with this code, so it has to be recognized
    // before the value is converted to text.
    calls.push_back(title.vt == VT_ERROR && title.scode == DISP_E_PARAMNOTFOUND ? u"profile missing"
                                                                                : u"profile " + TextOf(title));
    return S_OK;
  }
  HRESULT Add(LONG a, LONG b, LONG* pVal) override {
    *pVal = a + b;
    return S_OK;
  }
  // Joins by counted length rather than up to a terminator, which also handles a null BSTR, whose
  // length is 0. The new string belongs to the caller.
  HRESULT Concat(BSTR a, BSTR b, BSTR* pVal) override {
    std::u16string joined = std::u16string(a, SysStringLen(a)) + std::u16string(b, SysStringLen(b));
    *pVal = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
    return S_OK;
  }
  HRESULT Fail() override { return E_ACCESSDENIED; }
  HRESULT get_provider(BSTR* pVal) override {
    *pVal = SysAllocString(u"Ombrix");
    return S_OK;
  }
  HRESULT get_level(LONG* pVal) override {
    *pVal = m_level;
    return S_OK;
  }
  HRESULT put_level(LONG value) override {
    m_level = value;
    return S_OK;
  }
  // VariantCopy clears its destination first, so pVal must hold a valid VARIANT on entry.
  HRESULT Echo(VARIANT value, VARIANT* pVal) override { return VariantCopy(pVal, &value); }

  std::vector<std::u16string> calls;

 private:
  // Gives "[]" and then each element after a space, so a, 2 and c become "[] a 2 c". A lower bound
  // other than 0 is reported inside the brackets, where it breaks the comparison in the test.
  static std::u16string Items(SAFEARRAY* array) {
    LONG lower = 0;
    // With upper below lower the loop has nothing to visit, which covers an empty array and bounds
    // that could not be read.
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    std::u16string text = u"[" + std::u16string(lower == 0 ? u"" : u"bad lower bound") + u"]";
    for (LONG i = lower; i <= upper; ++i) {
      VARIANT item;
      SafeArrayGetElement(array, &i, &item);
      text += u" " + TextOf(item);
      // SafeArrayGetElement hands out a copy, so a string in it has to be freed here for each
      // element.
      VariantClear(&item);
    }
    return text;
  }
  LONG m_level = 3;
};

// The VARIANT returned owns its string and must be cleared by whoever receives it; Arguments does
// so for the values it is given.
VARIANT Text(const char16_t* text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}
VARIANT Long(LONG value) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

// Arguments in call order, handed to Invoke reversed as automation passes them.
class Arguments {
 public:
  // The destructor clears these values, so a string handed in belongs to this object from here on.
  Arguments(std::initializer_list<VARIANT> callOrder) : m_values(callOrder.begin(), callOrder.end()) {
    std::reverse(m_values.begin(), m_values.end());
  }
  ~Arguments() {
    for (VARIANT& v : m_values) VariantClear(&v);
  }
  // The result points into this object, so it can be used only as long as the object lives.
  DISPPARAMS* Params() {
    m_params.rgvarg = m_values.data();
    m_params.cArgs = static_cast<UINT>(m_values.size());
    return &m_params;
  }
  // The ids pair with rgvarg from its start, which is the reversed order: ids[0] names the last
  // value given to the constructor. The ids are kept in a member because the returned structure
  // points at them.
  DISPPARAMS* Named(std::vector<DISPID> ids) {
    m_named = std::move(ids);
    Params();
    m_params.rgdispidNamedArgs = m_named.data();
    m_params.cNamedArgs = static_cast<UINT>(m_named.size());
    return &m_params;
  }

 private:
  std::vector<VARIANT> m_values;
  std::vector<DISPID> m_named;
  DISPPARAMS m_params;
};

class DispatchImplTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ombrix::com::ComObject<SampleLogger>::Create(module, &object), S_OK);
    // A borrowed pointer without a reference of its own; object keeps the target alive for the
    // whole test.
    dispatch = static_cast<ISampleLogger*>(object.Get());
  }

  HRESULT Call(DISPID id, DISPPARAMS* params, VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD) {
    // Preset to an unlikely index, so a test that expects 0 cannot pass merely because nothing was
    // written.
    argumentError = 12345;
    return dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, &exception, &argumentError);
  }

  ombrix::com::ComModule module;
  ombrix::com::ComPtr<ombrix::com::ComObject<SampleLogger>> object;
  IDispatch* dispatch = nullptr;
  EXCEPINFO exception;
  UINT argumentError = 0;
};

TEST_F(DispatchImplTest, BindingMatchesTheLibrary) {
  std::string problem;
  EXPECT_EQ(ombrix::com::CheckDispatchBinding<SampleLogger>(&problem), S_OK) << problem;
}

TEST_F(DispatchImplTest, NamesAreFoundWithoutCase) {
  std::u16string names[] = {u"CONCAT", u"b", u"A", u"nothing"};
  LPOLESTR pointers[] = {names[0].data(), names[1].data(), names[2].data(), names[3].data()};
  DISPID ids[4] = {};
  // The first name is the member and the rest are its parameters, whose ids are their positions: b
  // is 1 and a is 0, whatever order they are asked in.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, pointers, 3, LOCALE_USER_DEFAULT, ids), S_OK);
  EXPECT_EQ(ids[0], 21);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  // One unknown name fails the call, yet the names that were found keep their ids and the unknown
  // one gets DISPID_UNKNOWN.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, pointers, 4, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 21);
  EXPECT_EQ(ids[3], DISPID_UNKNOWN);
  std::u16string unknown = u"warn";
  LPOLESTR unknownName = unknown.data();
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &unknownName, 1, LOCALE_USER_DEFAULT, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
  std::u16string provider = u"Provider";
  LPOLESTR providerName = provider.data();
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &providerName, 1, LOCALE_USER_DEFAULT, ids), S_OK);
  EXPECT_EQ(ids[0], 100);
}

TEST_F(DispatchImplTest, ArgumentsArriveInCallOrder) {
  // rgvarg holds "cd" before "ab", so a result of "abcd" proves that the order was turned back.
  Arguments args{Text(u"ab"), Text(u"cd")};
  VARIANT result;
  ASSERT_EQ(Call(21, args.Params(), &result), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(result.bstrVal), u"abcd");
  VariantClear(&result);
}

TEST_F(DispatchImplTest, ArgumentsAreCoercedToTheirDeclaredTypes) {
  // The text "40" becomes 40 and the empty VARIANT becomes 0, so Add returns 40 as a VT_I4.
  Arguments args{Text(u"40"), VARIANT{}};
  VARIANT result;
  ASSERT_EQ(Call(20, args.Params(), &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 40);
}

TEST_F(DispatchImplTest, TypeMismatchNamesTheArgumentInReverseOrder) {
  Arguments args{Long(1), Text(u"not a number")};
  EXPECT_EQ(Call(20, args.Params()), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argumentError, 0u) << "the second argument is rgvarg[0]";
  // Now the bad text is the first of two arguments, which the reversal puts at index 1.
  Arguments first{Text(u"x"), Long(1)};
  EXPECT_EQ(Call(20, first.Params()), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argumentError, 1u);
  // 1e20 is a valid number but too large for a 32-bit LONG, so the error is overflow and not a
  // type mismatch.
  Arguments overflow{Text(u"1e20"), Long(1)};
  EXPECT_EQ(Call(20, overflow.Params()), DISP_E_OVERFLOW);
  EXPECT_EQ(argumentError, 1u);
}

TEST_F(DispatchImplTest, ByReferenceArgumentsAreDereferenced) {
  LONG number = 5;
  VARIANT inner = Long(9);
  VARIANT numberReference;
  numberReference.vt = VT_BYREF | VT_I4;
  numberReference.plVal = &number;
  VARIANT variantReference;
  variantReference.vt = VT_BYREF | VT_VARIANT;
  variantReference.pvarVal = &inner;
  // Written in reversed order by hand: a refers to the 5 and b to the VARIANT holding 9, which
  // gives 14.
  VARIANT reversed[2] = {variantReference, numberReference};
  DISPPARAMS params{reversed, nullptr, 2, 0};
  VARIANT result;
  ASSERT_EQ(Call(20, &params, &result), S_OK);
  EXPECT_EQ(result.lVal, 14);

  DISPPARAMS echoParams{&variantReference, nullptr, 1, 0};
  ASSERT_EQ(Call(102, &echoParams, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4) << "a VARIANT parameter receives the value, not the reference";
  EXPECT_EQ(result.lVal, 9);
}

TEST_F(DispatchImplTest, WrongCountsAreRefused) {
  Arguments tooMany{Long(1), Long(2), Long(3)};
  EXPECT_EQ(Call(20, tooMany.Params()), DISP_E_BADPARAMCOUNT);
  Arguments tooFew{Long(1)};
  EXPECT_EQ(Call(20, tooFew.Params()), DISP_E_BADPARAMCOUNT);
  Arguments none{};
  EXPECT_EQ(Call(7, none.Params()), DISP_E_BADPARAMCOUNT) << "assert needs its condition";
  // Being optional lowers the minimum for profile to none but leaves its maximum at one.
  Arguments extra{Long(1), Long(2)};
  EXPECT_EQ(Call(15, extra.Params()), DISP_E_BADPARAMCOUNT);
}

TEST_F(DispatchImplTest, OmittedOptionalArrivesAsParamNotFound) {
  Arguments none{};
  ASSERT_EQ(Call(15, none.Params()), S_OK);
  Arguments given{Text(u"t")};
  ASSERT_EQ(Call(15, given.Params()), S_OK);
  EXPECT_EQ(object->calls, (std::vector<std::u16string>{u"profile missing", u"profile t"}));
}

TEST_F(DispatchImplTest, MissingMarkerForARequiredParameterIsRefused) {
  VARIANT missing;
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  // The marker takes the place of b, which is not optional. The count of two is right, so the
  // refusal comes from the marker itself, found at index 0 after the reversal.
  Arguments args{Long(1), missing};
  EXPECT_EQ(Call(20, args.Params()), DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(argumentError, 0u);
}

TEST_F(DispatchImplTest, VarargGathersTheRemainingArguments) {
  Arguments three{Text(u"a"), Long(2), Text(u"c")};
  ASSERT_EQ(Call(2, three.Params()), S_OK);
  Arguments none{};
  ASSERT_EQ(Call(2, none.Params()), S_OK);
  VARIANT condition;
  condition.vt = VT_BOOL;
  condition.boolVal = VARIANT_FALSE;
  // Only the first value goes to isValid; the other two fill the array in call order.
  // VARIANT_FALSE reads "False" once converted to text.
  Arguments assertion{condition, Text(u"x"), Long(5)};
  ASSERT_EQ(Call(7, assertion.Params()), S_OK);
  EXPECT_EQ(object->calls, (std::vector<std::u16string>{u"log[] a 2 c", u"log[]", u"assert False[] x 5"}));
}

TEST_F(DispatchImplTest, PropertyGetReturnsTheRetvalValue) {
  Arguments none{};
  VARIANT result;
  ASSERT_EQ(Call(100, none.Params(), &result, DISPATCH_PROPERTYGET), S_OK);
  ASSERT_EQ(result.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(result.bstrVal), u"Ombrix");
  VariantClear(&result);
  // Some automation clients send both flags when their syntax cannot tell a call from a property
  // read, so the pair must reach the getter. The method flag alone must not.
  ASSERT_EQ(Call(100, none.Params(), &result, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
  VariantClear(&result);
  EXPECT_EQ(Call(100, none.Params(), &result, DISPATCH_METHOD), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Call(100, none.Params(), nullptr, DISPATCH_PROPERTYGET), S_OK) << "the result may be dropped";
}

TEST_F(DispatchImplTest, PropertyPutTakesTheNamedValue) {
  Arguments value{Text(u"8")};
  // A property put passes its new value as an argument named DISPID_PROPERTYPUT. The text is
  // coerced to the declared long, so reading it back gives a VT_I4 of 8.
  ASSERT_EQ(Call(101, value.Named({DISPID_PROPERTYPUT}), nullptr, DISPATCH_PROPERTYPUT), S_OK);
  Arguments none{};
  VARIANT result;
  ASSERT_EQ(Call(101, none.Params(), &result, DISPATCH_PROPERTYGET), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 8);
  Arguments wrongName{Long(1)};
  EXPECT_EQ(Call(101, wrongName.Named({5}), nullptr, DISPATCH_PROPERTYPUT), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(Call(100, value.Named({DISPID_PROPERTYPUT}), nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND)
      << "provider is read-only";
}

TEST_F(DispatchImplTest, NamedArgumentsFillParametersByPosition) {
  Arguments args{Text(u"first"), Text(u"second")};  // rgvarg[0] = "second", rgvarg[1] = "first"
  VARIANT result;
  // Id 0 goes with rgvarg[0], so "second" becomes a and "first" becomes b.
  ASSERT_EQ(Call(21, args.Named({0, 1}), &result), S_OK);
  EXPECT_EQ(std::u16string(result.bstrVal), u"secondfirst");
  VariantClear(&result);
  Arguments one{Text(u"b")};
  // Only b is supplied, and a is required, so the call is refused.
  EXPECT_EQ(Call(21, one.Named({1}), &result), DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(DispatchImplTest, UnknownMembersAndInterfacesAreRefused) {
  Arguments none{};
  EXPECT_EQ(Call(999, none.Params()), DISP_E_MEMBERNOTFOUND);
  // The interface id argument of Invoke is reserved and has to be IID_NULL.
  EXPECT_EQ(dispatch->Invoke(22, IID_IUnknown, 0, DISPATCH_METHOD, none.Params(), nullptr, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(dispatch->Invoke(22, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(DispatchImplTest, FailingMethodRaisesAnException) {
  Arguments none{};
  // The method's own E_ACCESSDENIED travels in the scode of the EXCEPINFO, while Invoke returns
  // the general exception code.
  EXPECT_EQ(Call(22, none.Params()), DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_ACCESSDENIED);
}

TEST_F(DispatchImplTest, TypeInfoDescribesTheInterface) {
  UINT count = 0;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ombrix::com::ComPtr<ITypeInfo> info;
  EXPECT_EQ(dispatch->GetTypeInfo(1, 0, info.ReleaseAndGetAddressOf()), DISP_E_BADINDEX);
  ASSERT_EQ(dispatch->GetTypeInfo(0, 0, info.ReleaseAndGetAddressOf()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, IID_ISampleLogger);
  // A dual interface is described by its dispatch side, with TYPEFLAG_FDUAL marking that it also
  // has a vtable.
  EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
  EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
  // The getter and setter of level count separately, and the methods inherited from IDispatch are
  // not included.
  EXPECT_EQ(attributes->cFuncs, 10);
  // The attributes belong to the type info and go back to it, so they must not be read after this
  // call.
  info->ReleaseTypeAttr(attributes);
  BSTR name = nullptr;
  BSTR doc = nullptr;
  ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_EQ(std::u16string(name), u"ISampleLogger");
  EXPECT_EQ(std::u16string(doc), u"ISampleLogger Interface");
  SysFreeString(name);
  SysFreeString(doc);
  BSTR names[4] = {};
  UINT got = 0;
  // The member's name comes first and its parameters follow. The retval parameter is left out, so
  // Concat, a and b make 3 although there is room for 4.
  ASSERT_EQ(info->GetNames(21, names, 4, &got), S_OK);
  ASSERT_EQ(got, 3u);
  EXPECT_EQ(std::u16string(names[0]), u"Concat");
  EXPECT_EQ(std::u16string(names[2]), u"b");
  for (UINT i = 0; i < got; ++i) SysFreeString(names[i]);
}

// A class that binds its methods in the wrong order is caught before any call.
class MisboundLogger : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                       public ombrix::com::DispatchImpl<ISampleLogger, g_sampleLibrary, &ISampleLogger::log,
                                                        &ISampleLogger::profile, &ISampleLogger::assertThat> {};

TEST(DispatchBinding, MismatchIsReported) {
  std::string problem;
  // The check works on the class alone, without creating an object. Three pointers against ten
  // library members is already a mismatch, and the message gives both counts.
  EXPECT_EQ(ombrix::com::CheckDispatchBinding<MisboundLogger>(&problem), TYPE_E_TYPEMISMATCH);
  EXPECT_NE(problem.find("10 members, 3 methods"), std::string::npos) << problem;
}

}  // namespace
