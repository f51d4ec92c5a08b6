// The cost of a console-style call through the dispatch helper (three arguments gathered
// into a vararg array and coerced) against the direct virtual call, and of the text
// coercion that formats each logged value.
#include <benchmark/benchmark.h>

#include "platform/com/dispatch_impl.h"
#include "platform/com/object.h"
#include "platform/com/safearray.h"

struct IBenchLogger : public IDispatch {
  virtual HRESULT log(SAFEARRAY* psarray) = 0;
};
OMBRIX_INTERFACE_ID(IBenchLogger, "{6A1E0F10-0000-4000-8000-0000000000F1}");

namespace {

// The interface's uuid repeats the one given to IBenchLogger above, and id(2) is the number
// InvokeThroughDispatch calls. The vararg attribute is what lets three separate arguments reach
// log as one array.
constexpr char kSource[] = R"([uuid(6A1E0F10-0000-4000-8000-0000000000F2)]
library BenchLib
{
  [object, uuid(6A1E0F10-0000-4000-8000-0000000000F1), dual]
  interface IBenchLogger : IDispatch
  {
    [id(2), vararg] HRESULT log([in] SAFEARRAY(VARIANT) psarray);
  };
};
)";

HRESULT LoadBenchLibrary(ITypeLib** library) { return ombrix::com::LoadTypeLibFromSource(kSource, library); }
ombrix::com::ModuleTypeLibrary g_benchLibrary(&LoadBenchLibrary);

class BenchLogger : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                    public ombrix::com::DispatchImpl<IBenchLogger, g_benchLibrary, &IBenchLogger::log> {
 public:
  using Interfaces = ombrix::com::InterfaceList<IBenchLogger, IDispatch>;
  HRESULT log(SAFEARRAY* psarray) override {
    benchmark::DoNotOptimize(psarray->rgsabound[0].cElements);
    return S_OK;
  }
};

struct Fixture {
  Fixture() {
    ombrix::com::ComObject<BenchLogger>::Create(module, &logger);
    // DISPPARAMS holds its arguments last to first, so the format string, the first argument of
    // the call, goes in slot 2 and the number 5.25 in slot 0.
    arguments[2].vt = VT_BSTR;
    arguments[2].bstrVal = SysAllocString(u"%s is %d");
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = SysAllocString(u"x");
    arguments[0].vt = VT_R8;
    arguments[0].dblVal = 5.25;
  }
  ~Fixture() {
    for (VARIANT& v : arguments) VariantClear(&v);
  }
  // Declared before logger so that it is destroyed after it: the object is released while the
  // module it was created with still exists.
  ombrix::com::ComModule module;
  ombrix::com::ComPtr<ombrix::com::ComObject<BenchLogger>> logger;
  VARIANT arguments[3];
};

void InvokeThroughDispatch(benchmark::State& state) {
  Fixture fixture;
  IDispatch* dispatch = static_cast<IBenchLogger*>(fixture.logger.Get());
  DISPPARAMS params{fixture.arguments, nullptr, 3, 0};
  for (auto _ : state) {
    HRESULT hr = dispatch->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(hr);
  }
}
BENCHMARK(InvokeThroughDispatch);

void DirectCallWithArray(benchmark::State& state) {
  Fixture fixture;
  IBenchLogger* logger = fixture.logger.Get();
  for (auto _ : state) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    auto* elements = static_cast<VARIANT*>(array->pvData);
    // Undoes the reversed order: i = 0 takes arguments[2], the format string, so the array runs
    // first to last. VariantCopy duplicates the strings, a cost that belongs to this benchmark's
    // pass.
    for (int i = 0; i < 3; ++i) VariantCopy(&elements[i], &fixture.arguments[2 - i]);
    benchmark::DoNotOptimize(logger->log(array));
    // Clears the copied VARIANTs along with the array; the fixture's own strings stay for the next
    // pass.
    SafeArrayDestroy(array);
  }
}
BENCHMARK(DirectCallWithArray);

void DoubleToText(benchmark::State& state) {
  VARIANT value;
  value.vt = VT_R8;
  value.dblVal = 1.0 / 3;
  for (auto _ : state) {
    VARIANT text;
    VariantChangeType(&text, &value, 0, VT_BSTR);
    // Frees the string made by the conversion, so each pass times its allocation and release too.
    VariantClear(&text);
  }
}
BENCHMARK(DoubleToText);

}  // namespace

BENCHMARK_MAIN();
