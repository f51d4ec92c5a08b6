// An in-process server for the activation and registration tests: one class, its factory,
// and the server entry points, built on the platform's COM object classes.

#include "platform/com/class_factory.h"
#include "tests/modules/com_server_interfaces.h"
#include "tests/modules/self_registration.h"

namespace {

// The object is built on the first call and then lives as long as the module, so the class table
// lookup and the unload check share one ComModule.
ombrix::com::ComModule& ServerModule() {
  static ombrix::com::ComModule module;
  return module;
}

class TestValue : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public ITestValue {
 public:
  using Interfaces = ombrix::com::InterfaceList<ITestValue>;
  int Value() override { return 4711; }
};

// Each entry ties a class id to its class; DllGetClassObject answers out of this table, so a
// further class needs an entry here as well as a key in the script below.
constexpr ombrix::com::ClassEntry kClasses[] = {ombrix::com::MakeClassEntry<TestValue>(CLSID_TestValue)};

// The braced id repeats CLSID_TestValue as text. Change both together, or the registered key and
// the id in kClasses no longer name the same class.
constexpr const char16_t* kRegistration = uR"(HKCR
{
  NoRemove CLSID
  {
    ForceRemove {0B8E7C1D-2F3A-4B5C-8D9E-1A2B3C4D5E6F} = s 'TestValue Class'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
      }
    }
  }
})";

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return ombrix::com::GetClassObjectFromTable(kClasses, ServerModule(), clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ServerModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() { return RunSelfRegistration(kRegistration, ombrix::com::RegistrarMode::Register); }

extern "C" HRESULT DllUnregisterServer() { return RunSelfRegistration(kRegistration, ombrix::com::RegistrarMode::Unregister); }
