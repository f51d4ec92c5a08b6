// An in-process server for the activation tests: one class, its factory, and the server
// entry points, built on the platform's COM object classes.
#include "platform/com/class_factory.h"
#include "tests/modules/com_server_interfaces.h"

namespace {

ombrix::com::ComModule& ServerModule() {
  static ombrix::com::ComModule module;
  return module;
}

class TestValue : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public ITestValue {
 public:
  using Interfaces = ombrix::com::InterfaceList<ITestValue>;
  int Value() override { return 4711; }
};

constexpr ombrix::com::ClassEntry kClasses[] = {ombrix::com::MakeClassEntry<TestValue>(CLSID_TestValue)};

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return ombrix::com::GetClassObjectFromTable(kClasses, ServerModule(), clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ServerModule().CanUnloadNow(); }
