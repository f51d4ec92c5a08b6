// An in-process server for the activation and registration tests: one class, its factory,
// and the server entry points, built on the platform's COM object classes.
#include <string>
#include <vector>

#include "platform/base/module.h"
#include "platform/com/class_factory.h"
#include "platform/com/registrar.h"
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

HRESULT UpdateRegistration(ombrix::com::RegistrarMode mode) {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&UpdateRegistration), &self);
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(self, path, 4096);
  const std::vector<ombrix::com::RegistrarReplacement> replacements = {{u"Module", std::u16string(path, length)}};
  return ombrix::com::RunRegistrarScript(kRegistration, mode, replacements);
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return ombrix::com::GetClassObjectFromTable(kClasses, ServerModule(), clsid, iid, object);
}

extern "C" HRESULT DllCanUnloadNow() { return ServerModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() { return UpdateRegistration(ombrix::com::RegistrarMode::Register); }

extern "C" HRESULT DllUnregisterServer() { return UpdateRegistration(ombrix::com::RegistrarMode::Unregister); }
