/*
 * Finds a class's factory and creates objects through it. CoGetClassObject checks the arguments
 * and the apartment, looks in the built-in table, then reads the server path from the registry and
 * lets the process-wide ServerTable load the module and call its DllGetClassObject.
 * CoCreateInstance builds on that by asking for IClassFactory. The table keeps each module loaded
 * between calls until a CoFreeUnusedLibraries call finds it willing to go.
 */
#include "platform/com/activation.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/module.h"
#include "platform/com/apartment.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/component_categories.h"
#include "platform/registry/registry.h"

namespace {

using GetClassObjectEntry = HRESULT (*)(REFCLSID clsid, REFIID iid, LPVOID* object);
using CanUnloadNowEntry = HRESULT (*)();

// Classes that the platform serves itself, as the system's own libraries do: they need no
// registration.
struct BuiltInClass {
  const CLSID* clsid;
  HRESULT (*getFactory)(REFIID iid, void** object);
};
constexpr BuiltInClass kBuiltInClasses[] = {
    {&CLSID_StdComponentCategoriesMgr, &ombrix::com::GetComponentCategoriesFactory},
};

struct LoadedServer {
  std::u16string path;
  HMODULE module;
  GetClassObjectEntry getClassObject;
  CanUnloadNowEntry canUnloadNow;  // null: the server stays loaded
};

// The servers loaded so far. The lock is held while a server's entry points run, so that no
// thread unloads a server another one is calling; it is recursive because a server may
// activate other classes from its DllGetClassObject.
class ServerTable {
 public:
  HRESULT GetClassObject(const std::u16string& path, REFCLSID clsid, REFIID iid, LPVOID* object) {
    std::lock_guard lock(m_mutex);
    // A local copy of the entry point, because a nested activation inside the call may add to
    // m_servers and move its elements.
    GetClassObjectEntry getClassObject = nullptr;
    if (const HRESULT loaded = Load(path, getClassObject); FAILED(loaded)) return loaded;
    return getClassObject(clsid, iid, object);
  }

  void FreeUnused() {
    std::lock_guard lock(m_mutex);
    // The predicate does the unloading itself: an entry leaves the table exactly when its module
    // has been freed, so no entry points into a module this table has released.
    std::erase_if(m_servers, [](const LoadedServer& server) {
      if (!server.canUnloadNow || server.canUnloadNow() != S_OK) return false;
      FreeLibrary(server.module);
      return true;
    });
  }

 private:
  HRESULT Load(const std::u16string& path, GetClassObjectEntry& entry) {
    // The path text is compared exactly, so another spelling of the same file gets its own entry
    // and its own LoadLibraryW call.
    for (const LoadedServer& loaded : m_servers) {
      if (loaded.path == path) {
        entry = loaded.getClassObject;
        return S_OK;
      }
    }
    const HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return HRESULT_FROM_WIN32(static_cast<LONG>(GetLastError()));
    const auto getClassObject = reinterpret_cast<GetClassObjectEntry>(GetProcAddress(module, "DllGetClassObject"));
    if (!getClassObject) {
      // Gives back the load just made, since a module without the export never enters the table
      // and FreeUnused would not see it.
      FreeLibrary(module);
      return CO_E_ERRORINDLL;
    }
    const auto canUnloadNow = reinterpret_cast<CanUnloadNowEntry>(GetProcAddress(module, "DllCanUnloadNow"));
    m_servers.push_back({path, module, getClassObject, canUnloadNow});
    entry = getClassObject;
    return S_OK;
  }

  std::recursive_mutex m_mutex;
  std::vector<LoadedServer> m_servers;
};

ServerTable& Servers() {
  static ServerTable table;
  return table;
}

struct KeyCloser {
  HKEY key = nullptr;
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
};

// A missing key or value means that the class is not registered; other errors count as a failed
// read.
HRESULT FromRegistry(LONG code) { return code == ERROR_FILE_NOT_FOUND ? REGDB_E_CLASSNOTREG : REGDB_E_READREGDB; }

// The module file that the registry names as the class's in-process server.
HRESULT InprocServerPath(REFCLSID clsid, std::u16string& path) {
  const std::u16string keyPath = u"CLSID\\" + ombrix::com::GuidToString(clsid) + u"\\InprocServer32";
  KeyCloser key;
  if (const LONG opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key.key);
      opened != ERROR_SUCCESS)
    return FromRegistry(opened);
  // The first query gets only type and size, the second the data. Size counts bytes: a
  // five-character path with its NUL is 12 bytes, so text starts with 6 characters and ends with
  // 5.
  DWORD type = 0, size = 0;
  if (const LONG sized = RegQueryValueExW(key.key, nullptr, nullptr, &type, nullptr, &size); sized != ERROR_SUCCESS)
    return FromRegistry(sized);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return REGDB_E_INVALIDVALUE;
  std::u16string text(size / sizeof(WCHAR), u'\0');
  if (const LONG read = RegQueryValueExW(key.key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
      read != ERROR_SUCCESS)
    return FromRegistry(read);
  // The second query rewrites size, so the text is cut to what was actually delivered.
  text.resize(std::min(text.size(), size / sizeof(WCHAR)));
  text.resize(std::u16string_view(text.c_str()).size());  // up to the terminator
  // An empty default value names no module and is treated like a missing registration.
  if (text.empty()) return REGDB_E_CLASSNOTREG;
  path = std::move(text);
  return S_OK;
}

bool InApartment() {
  APTTYPE type{};
  APTTYPEQUALIFIER qualifier{};
  return CoGetApartmentType(&type, &qualifier) == S_OK;
}

}  // namespace

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, COSERVERINFO* pServerInfo, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pServerInfo) return E_INVALIDARG;
  if (!InApartment()) return CO_E_NOTINITIALIZED;
  if (!(dwClsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  // Built-in classes come before the registry, so a registration under the same class id is not
  // consulted.
  for (const BuiltInClass& builtIn : kBuiltInClasses)
    if (IsEqualCLSID(*builtIn.clsid, rclsid)) return builtIn.getFactory(riid, ppv);
  std::u16string path;
  if (const HRESULT found = InprocServerPath(rclsid, path); FAILED(found)) return found;
  return Servers().GetClassObject(path, rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  IClassFactory* factory = nullptr;
  if (const HRESULT got = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                           reinterpret_cast<void**>(&factory));
      FAILED(got))
    return got;
  // Takes over the reference that CoGetClassObject returned, so the factory is released on
  // leaving, whether or not CreateInstance succeeds.
  const auto owned = ombrix::com::ComPtr<IClassFactory>::Adopt(factory);
  return owned->CreateInstance(pUnkOuter, riid, ppv);
}

void CoFreeUnusedLibraries() { Servers().FreeUnused(); }

// Both parameters are ignored: there is no delay before unloading.
void CoFreeUnusedLibrariesEx(DWORD, DWORD) { Servers().FreeUnused(); }
