// Console entries formatted per second: console.log with three arguments, through IDispatch
// as a page's call arrives, into a sink that keeps the entries.
#include <benchmark/benchmark.h>

#include "addon/console/script_logger.h"
#include "addon/module/com_module.h"
#include "addon/module/live_helper_object.h"
#include "platform/com/locale.h"
#include "platform/com/object.h"

namespace {

using ombrix::com::ComPtr;

// A script-like argument object: member -2700 gives its three values.
class Arguments : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public IDispatch {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDispatch>;
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  // Answers whatever member is asked for with a fresh three-element array, so building it is part
  // of each measured call that reads the arguments; result must not be null.
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    VARIANT values[3];
    for (VARIANT& v : values) VariantInit(&v);
    values[0].vt = VT_BSTR;
    values[0].bstrVal = SysAllocString(u"%s is %d");
    values[1].vt = VT_BSTR;
    values[1].bstrVal = SysAllocString(u"answer");
    values[2].vt = VT_I4;
    values[2].lVal = 42;
    for (LONG i = 0; i < 3; ++i) {
      // The array takes its own copy of the element, so the local string has to be freed right
      // after.
      SafeArrayPutElement(array, &i, &values[i]);
      VariantClear(&values[i]);
    }
    // Ownership of the array passes to the caller with the result.
    result->vt = VT_ARRAY | VT_VARIANT;
    result->parray = array;
    return S_OK;
  }
};

class CountingSink : public IEntrySink {
 public:
  // The entry is freed when this call returns; only the number is kept, so long runs do not pile
  // up memory.
  void AddEntry(std::unique_ptr<CJSErrorInfo>) override { ++count; }
  size_t count = 0;
};

void ConsoleLogThroughInvoke(benchmark::State& state) {
  // Declared first so that it outlives the references to the logger and the identity object.
  CountingSink sink;
  ComPtr<IDispatch> identity;
  ombrix::com::ComObject<Arguments>::CreateInstance(g_comModule, nullptr, IID_IDispatch,
                                                    identity.ReleaseAndGetVoidAddress());
  // The identity is tied to the sink before the logger receives it through member 18 below.
  RegisterLiveHelperObject(identity.Get(), &sink);
  ComPtr<IDispatch> console;
  ombrix::com::ComObject<CScriptLogger>::CreateInstance(g_comModule, nullptr, IID_IDispatch,
                                                        console.ReleaseAndGetVoidAddress());
  VARIANT init;
  VariantInit(&init);
  init.vt = VT_UNKNOWN;
  // A borrowed pointer: no reference is added and the variant is never cleared, so identity keeps
  // the object alive.
  init.punkVal = identity.Get();
  DISPPARAMS initParams{&init, nullptr, 1, 0};
  console->Invoke(18, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &initParams, nullptr, nullptr, nullptr);

  ComPtr<IDispatch> arguments;
  ombrix::com::ComObject<Arguments>::CreateInstance(g_comModule, nullptr, IID_IDispatch,
                                                    arguments.ReleaseAndGetVoidAddress());
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_DISPATCH;
  argument.pdispVal = arguments.Get();
  DISPPARAMS params{&argument, nullptr, 1, 0};
  for (auto _ : state)
    console->Invoke(2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  // Counts what reached the sink rather than the loop's iterations, so calls that produced no
  // entry do not raise the rate.
  state.counters["entries/s"] = benchmark::Counter(static_cast<double>(sink.count), benchmark::Counter::kIsRate);
  // The sink is a local, so its registration must go before the function returns.
  UnregisterLiveHelperObject(&sink);
}
BENCHMARK(ConsoleLogThroughInvoke);

}  // namespace

BENCHMARK_MAIN();
