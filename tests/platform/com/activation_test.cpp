/*
 * Creates COM objects by class id and checks how the modules that serve them are found, loaded and
 * unloaded. RegisterServer writes a module path to the registry, and CoCreateInstance and
 * CoGetClassObject find the module through it. The Activation fixture enters an apartment and
 * registers the test server before each test. ComPtr locals are released when the test body ends,
 * before TearDown frees unused modules and leaves the apartment, so a test's own objects do not
 * keep the server loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/base/module.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/registry.h"
#include "tests/modules/com_server_interfaces.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

using com::ComPtr;


inline constexpr CLSID CLSID_Unregistered = com::MakeGuid("{DEADBEEF-0000-4000-8000-000000000001}");

// Turns each char into one UTF-16 unit, which is correct for ASCII text only.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// RegCreateKeyExW opens a key that already exists, so registering the same class again replaces
// its module path. Returns the first registry error, or ERROR_SUCCESS.
LONG RegisterServer(REFCLSID clsid, const std::u16string& module) {
  const std::u16string path = u"CLSID\\" + com::GuidToString(clsid) + u"\\InprocServer32";
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS) return result;
  // The null name selects the key's default value. The size is in bytes and includes the NUL: a
  // path of 10 characters is stored as 22 bytes.
  result = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module.c_str()),
                          static_cast<DWORD>((module.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return result;
}

// GetModuleHandleW takes no reference, so asking does not itself keep the module loaded.
bool ServerLoaded() { return GetModuleHandleW(Wide(OMBRIX_BINARY_DIR "/lib/libombrix_test_com_server.so").c_str()); }

class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come first: on a thread without an apartment, activation answers CO_E_NOTINITIALIZED.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(RegisterServer(CLSID_TestValue, Wide(OMBRIX_BINARY_DIR "/lib/libombrix_test_com_server.so")),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }

  IsolatedMachine machine;
};

TEST_F(Activation, CreatesTheRegisteredClassFromItsModule) {
  ComPtr<ITestValue> value;
  ASSERT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(value.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(value->Value(), 4711);
  ComPtr<IUnknown> other;
  ASSERT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_ALL, IID_PPV_ARGS(other.ReleaseAndGetAddressOf())), S_OK);
  // Both are compared as IUnknown because the pointers have different types; two activations must
  // yield two objects.
  EXPECT_NE(static_cast<IUnknown*>(value.Get()), other.Get());
}

TEST_F(Activation, KeepsTheModuleUntilItCanUnload) {
  // Loaded modules belong to the whole process, so this relies on earlier tests having unloaded
  // the server in their TearDown.
  EXPECT_FALSE(ServerLoaded());
  ComPtr<ITestValue> first, second;
  ASSERT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(first.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(second.ReleaseAndGetAddressOf())), S_OK);
  // Two live objects still need the module, so this call must leave it loaded.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TestValue, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), S_OK);
  // The lock belongs to the server and not to this factory. It outlasts the factory's release and
  // is undone further down through a new one.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory = nullptr;
  first = nullptr;
  second = nullptr;
  CoFreeUnusedLibraries();
  EXPECT_TRUE(ServerLoaded());  // the server lock holds it

  ASSERT_EQ(CoGetClassObject(CLSID_TestValue, CLSCTX_INPROC_SERVER, nullptr, IID_PPV_ARGS(factory.ReleaseAndGetAddressOf())), S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  // Released before the free, so that no reference into the module remains when it is asked to
  // unload.
  factory = nullptr;
  CoFreeUnusedLibraries();
  // Loaded once, so one release unloads it.
  EXPECT_FALSE(ServerLoaded());

  // The registration is still there, so a new activation loads the module again.
  ASSERT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(first.ReleaseAndGetAddressOf())), S_OK);
  EXPECT_EQ(first->Value(), 4711);
}

TEST_F(Activation, AnUnregisteredClassIsNotRegistered) {
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object.Get(), nullptr);
  // Adds the class key without an InprocServer32 key below it; that must still count as not
  // registered.
  HKEY key = nullptr;
  const std::u16string bare = u"CLSID\\" + com::GuidToString(CLSID_Unregistered);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, bare.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);
  // This class is registered, but only for in-process use, so asking for a local server finds
  // nothing.
  EXPECT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            REGDB_E_CLASSNOTREG);
}

TEST_F(Activation, AClassTheModuleDoesNotServeIsNotAvailable) {
  // Points an id that the server does not know at a working module, so the refusal comes from the
  // class lookup and not from the registry or the loader.
  ASSERT_EQ(RegisterServer(CLSID_Unregistered, Wide(OMBRIX_BINARY_DIR "/lib/libombrix_test_com_server.so")),
            ERROR_SUCCESS);
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(Activation, ModulesThatCannotServeAreReported) {
  ComPtr<IUnknown> object;
  // The first path names no file and gives the loader's error as an HRESULT. The second names a
  // module that exists but cannot serve classes, which is reported as CO_E_ERRORINDLL.
  ASSERT_EQ(RegisterServer(CLSID_Unregistered, u"/nonexistent/libnothing.so"), ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  ASSERT_EQ(RegisterServer(CLSID_Unregistered, Wide(OMBRIX_BINARY_DIR "/lib/libombrix_test_accepting.so")),
            ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(CLSID_Unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            CO_E_ERRORINDLL);
}

TEST_F(Activation, ADamagedRegistryCannotBeRead) {
  // The temporary stream closes at the end of the statement, so the contents are written out
  // before the activation below looks for the class.
  std::ofstream(machine.registry(), std::ios::binary | std::ios::trunc) << std::string(5000, '*');
  ScopedEnvironment damaged("OMBRIX_REGISTRY", (machine.root() / "damaged.db").string());
  std::ofstream((machine.root() / "damaged.db"), std::ios::binary) << std::string(5000, '*');
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            REGDB_E_READREGDB);
}

// Uses no fixture, because its SetUp would enter an apartment.
TEST(ActivationApartment, AThreadOutsideAnApartmentIsRefused) {
  IsolatedMachine machine;
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(object.ReleaseAndGetAddressOf())),
            CO_E_NOTINITIALIZED);
  // The thread still has no apartment, so the null result pointer is evidently reported ahead of
  // that.
  EXPECT_EQ(CoCreateInstance(CLSID_TestValue, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
}  // namespace ombrix::test
