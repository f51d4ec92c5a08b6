/*
 * Lets COM create the machine debug manager from a module inside the process. The registered
 * module's entry point hands out a class factory, and the factory passes creation on to the
 * manager. Registration first makes the module known and then writes the registry key that names
 * it, so the key refers to a module that can already answer.
 */
#include "host/debug/debug_manager_registration.h"

#include "host/debug/machine_debug_manager.h"
#include "host/script/host_com_module.h"
#include "platform/base/built_in_module.h"
#include "platform/com/class_factory.h"
#include "platform/registry/registry.h"

namespace ombrix::host::debug {
namespace {

constexpr char16_t kModuleName[] = u"pdm.dll";
constexpr char16_t kServerKey[] = u"CLSID\\{0C0A3666-30C9-11D0-8F20-00805F2CD064}\\InprocServer32";

class ManagerFactory : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IClassFactory {
 public:
  using Interfaces = ombrix::com::InterfaceList<IClassFactory>;
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    return MachineDebugManager::createInstance(outer, iid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_MachineDebugManager)) return CLASS_E_CLASSNOTAVAILABLE;
  return ombrix::com::ComObject<ManagerFactory>::CreateInstance(hostComModule(), nullptr, iid, object);
}

// Passes on one character more than the view holds, so the text must be followed by a null: "Both"
// is written as (4 + 1) * 2 = 10 bytes.
LSTATUS SetText(HKEY key, LPCWSTR name, std::u16string_view text) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

}  // namespace

HRESULT RegisterMachineDebugManager() {
  RegisterBuiltInModule({kModuleName, {{"DllGetClassObject", reinterpret_cast<FARPROC>(&GetClassObject)}}, {}});
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  // A null name sets the key's default value. The first failure skips the second write, but the
  // key is still closed.
  status = SetText(key, nullptr, kModuleName);
  if (status == ERROR_SUCCESS) status = SetText(key, u"ThreadingModel", u"Both");
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(status);
}

}  // namespace ombrix::host::debug
