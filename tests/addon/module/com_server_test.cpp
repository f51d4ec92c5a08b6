// The module's COM server: its class table, and its registration, checked key by key and
// value by value against the entries the browser needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "addon/module/com_server.h"
#include "addon/module/module_ids.h"
#include "platform/base/text_conversion.h"
#include "platform/com/apartment.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_export.h"
#include "addon/settings/registry_settings.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_directory.h"

// The module's entry points are declared by hand, with C linkage so that the names match, and are
// called directly in this process.
extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object);
extern "C" HRESULT DllRegisterServer();
extern "C" HRESULT DllUnregisterServer();

namespace ombrix::test {
namespace {

using com::GuidToString;
using Values = std::map<std::string, std::string>;  // value name ("@" the default) to its export form
using Keys = std::map<std::string, Values>;        // full key path to its values

// The real file name of the built module, as the module reports its own.
const std::string kModule = std::filesystem::canonical(OMBRIX_BINARY_DIR "/lib/libombrix.so").string();

std::string Id(const GUID& guid) { return WideToUtf8(GuidToString(guid)); }
// Adds the quotes of the export form but escapes nothing, so it suits only text without quotes or
// backslashes.
std::string Text(const std::string& text) { return "\"" + text + "\""; }

// Adds the key at subkey and everything below it to keys, with path as the readable name. The
// result goes through a reference because ASSERT_EQ can only be used in a function that returns
// void.
void Walk(HKEY parent, const std::u16string& subkey, const std::string& path, Keys& keys) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(parent, subkey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Creates the entry even when the key holds no values, so that empty keys are compared too.
  Values& values = keys[path];
  WCHAR name[512];
  BYTE data[4096];
  for (DWORD index = 0;; ++index) {
    // Set again in each round, since the call replaces the buffer sizes with the lengths it found.
    DWORD chars = 512, size = sizeof data, type = 0;
    if (RegEnumValueW(key, index, name, &chars, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    // The data as the export writes it, without the name and its "=".
    const std::string exported = registry::FormatExportValue(u"", type, std::span(data, size)).substr(2);
    // A value without a name is the key's default value and is filed under "@", as in an export.
    values[chars ? WideToUtf8(std::u16string(name, chars)) : "@"] = exported;
  }
  // The child names are collected first, so this key is closed before the walk goes deeper and one
  // key at most is open at a time.
  std::vector<std::u16string> children;
  for (DWORD index = 0;; ++index) {
    DWORD chars = 512;
    if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, chars);
  }
  RegCloseKey(key);
  // The root has an empty subkey, and a child of it must not begin with a backslash.
  for (const std::u16string& child : children) Walk(parent, subkey.empty() ? child : subkey + u'\\' + child,
                                                    path + "\\" + WideToUtf8(child), keys);
}

// Takes both roots whole, so an entry written in an unexpected place is seen as well.
Keys Everything() {
  Keys keys;
  Walk(HKEY_CLASSES_ROOT, u"", "HKCR", keys);
  Walk(HKEY_LOCAL_MACHINE, u"", "HKLM", keys);
  return keys;
}

// The HKEY_CLASSES_ROOT entries that every registered class has.
void AddClass(Keys& keys, const std::string& progId, const std::string& description, const GUID& clsid,
              bool withAppId) {
  // The entries point at each other in both directions: the versioned and the plain program names
  // lead to the class, the plain name gives the current version through CurVer, and the class key
  // names both. One wrong link would break a lookup from one side only, so each is listed.
  const std::string classKey = "HKCR\\CLSID\\" + Id(clsid);
  keys["HKCR\\" + progId + ".1"] = {{"@", Text(description)}};
  keys["HKCR\\" + progId + ".1\\CLSID"] = {{"@", Text(Id(clsid))}};
  keys["HKCR\\" + progId] = {{"@", Text(description)}};
  keys["HKCR\\" + progId + "\\CLSID"] = {{"@", Text(Id(clsid))}};
  keys["HKCR\\" + progId + "\\CurVer"] = {{"@", Text(progId + ".1")}};
  keys[classKey] = {{"@", Text(description)}};
  // Added to the values set just above, so it must come after that assignment, which replaces the
  // whole map.
  if (withAppId) keys[classKey]["AppID"] = Text(Id(APPID_Quorin));
  keys[classKey + "\\ProgID"] = {{"@", Text(progId + ".1")}};
  keys[classKey + "\\VersionIndependentProgID"] = {{"@", Text(progId)}};
  keys[classKey + "\\Programmable"] = {};
  // COM loads the file named here, and the threading model puts the object in a single-threaded
  // apartment.
  keys[classKey + "\\InprocServer32"] = {{"@", Text(kModule)}, {"ThreadingModel", Text("Apartment")}};
  keys[classKey + "\\TypeLib"] = {{"@", Text(Id(LIBID_QuorinLib))}};
}

// What stays after unregistration: the keys that are never removed, empty.
Keys NeverRemoved() {
  return {{"HKCR", {}},
          {"HKCR\\CLSID", {}},
          {"HKLM", {}},
          {"HKLM\\SOFTWARE", {}},
          {"HKLM\\SOFTWARE\\Microsoft", {}},
          {"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer", {}},
          {"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Extensions", {}},
          {"HKLM\\SOFTWARE\\Microsoft\\Windows", {}},
          {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion", {}},
          {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer", {}},
          {"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects", {}}};
}

Keys Registered() {
  // Starts from the keys that stay for good, then adds what registration writes.
  Keys keys = NeverRemoved();
  // The panel is the one class registered without an AppID.
  AddClass(keys, "Quorin.ATLQuorinPanelInfo", "Ombrix", CLSID_ATLQuorinPanelInfo, false);
  AddClass(keys, "Quorin.BHOIEInstance", "Ombrix BHO", CLSID_BHOIEInstance, true);
  AddClass(keys, "Quorin.ScriptLogger", "ScriptLogger Class", CLSID_ScriptLogger, true);
  const std::string icon = Text(kModule + ",4017");
  // The button names the panel's class as its band, so this entry and the panel's class key must
  // carry the same identifier.
  keys["HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\" + Id(GUID_OmbrixToolbarButton)] = {
      {"@", Text("Ombrix")},
      {"ButtonText", Text("Ombrix")},
      {"Default Visible", Text("Yes")},
      {"CLSID", Text("{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}")},
      {"BandCLSID", Text(Id(CLSID_ATLQuorinPanelInfo))},
      {"Icon", icon},
      {"HotIcon", icon}};
  keys["HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\" +
       Id(CLSID_BHOIEInstance)] = {{"@", Text("Ombrix BHO")}, {"NoExplorer", "dword:00000001"}};
  // Only the panel has a category, and the category key is empty because its presence alone is the
  // information.
  const std::string band = "HKCR\\CLSID\\" + Id(CLSID_ATLQuorinPanelInfo);
  keys[band + "\\Implemented Categories"] = {};
  keys[band + "\\Implemented Categories\\{00021494-0000-0000-C000-000000000046}"] = {};
  // The library's keys nest by version, language and platform, 1.0 then 0 then win64, and the last
  // one names the module itself as the file that holds the library. HELPDIR is the folder of that
  // file.
  const std::string library = "HKCR\\TypeLib\\" + Id(LIBID_QuorinLib);
  keys[library] = {};
  keys[library + "\\1.0"] = {{"@", Text("Quorin 1.0 Type Library")}};
  keys[library + "\\1.0\\0"] = {};
  keys[library + "\\1.0\\0\\win64"] = {{"@", Text(kModule)}};
  keys[library + "\\1.0\\FLAGS"] = {{"@", Text("0")}};
  keys[library + "\\1.0\\HELPDIR"] = {{"@", Text(std::filesystem::path(kModule).parent_path().string())}};
  // The parent key is listed on its own because a full comparison would otherwise report it as
  // unexpected. It is not part of NeverRemoved, as registration creates it.
  keys["HKCR\\TypeLib"] = {};
  return keys;
}

class ComServerRegistration : public ::testing::Test {
 protected:
  // COM must be ready on this thread before a test runs. If this fails, the test body is skipped.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }

  // The framework builds a new fixture for each test, so every test has its own machine, created
  // before SetUp and destroyed after TearDown.
  IsolatedMachine machine;
};

TEST_F(ComServerRegistration, RegistrationWritesExactlyTheBrowsersEntries) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  const Keys actual = Everything(), expected = Registered();
  // The first loop finds missing keys and wrong values, the second finds keys that should not
  // exist. Going key by key names the one at fault, where comparing the whole maps would print
  // both.
  for (const auto& [path, values] : expected) {
    const auto found = actual.find(path);
    // Must stop the test, because the next line reads through the iterator.
    ASSERT_NE(found, actual.end()) << "missing " << path;
    EXPECT_EQ(found->second, values) << path;
  }
  for (const auto& [path, values] : actual) EXPECT_TRUE(expected.contains(path)) << "unexpected " << path;
}

TEST_F(ComServerRegistration, RegisteringTwiceGivesTheSameContent) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  const Keys once = Everything();
  ASSERT_EQ(DllRegisterServer(), S_OK);
  EXPECT_EQ(Everything(), once);
}

TEST_F(ComServerRegistration, UnregistrationLeavesTheSharedKeysHoldingNothingOfTheModule) {
  ASSERT_EQ(DllRegisterServer(), S_OK);
  ASSERT_EQ(DllUnregisterServer(), S_OK);
  Keys left = NeverRemoved();
  // Unregistration removes the library's own key but leaves this parent, empty.
  left["HKCR\\TypeLib"] = {};
  EXPECT_EQ(Everything(), left);
  // A second call finds nothing to remove and still succeeds.
  EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST_F(ComServerRegistration, AFreshProcessCreatesTheConsoleObjectFromTheRegistryAlone) {
  const auto create = [] {
    // A separate process shares no loaded module or class object with this one, so it can find the
    // class only through the registry.
    return RunProgram(OMBRIX_BINARY_DIR "/bin/ombrix_test_create_probe", {Id(CLSID_ScriptLogger)});
  };
  EXPECT_EQ(create().out, "80040154\n");  // REGDB_E_CLASSNOTREG before registration
  ASSERT_EQ(DllRegisterServer(), S_OK);
  const ProgramResult created = create();
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out, "00000000\n");
  // The helper object of a process would start the debugger thread; creation is what counts here.
  CRegistrySettings(kSettingsBasePath).WriteInt(1, u"Options", u"DisableDebugger");
  EXPECT_EQ(RunProgram(OMBRIX_BINARY_DIR "/bin/ombrix_test_create_probe", {Id(CLSID_BHOIEInstance)}).out,
            "00000000\n");
  EXPECT_EQ(RunProgram(OMBRIX_BINARY_DIR "/bin/ombrix_test_create_probe", {Id(CLSID_ATLQuorinPanelInfo)}).out,
            "00000000\n");
}

TEST_F(ComServerRegistration, AFailedWriteStopsRegistration) {
  // Replaces the registry file with 6000 characters that are no registry data, so the first access
  // reports corruption.
  std::ofstream(machine.registry(), std::ios::binary) << std::string(6000, '#');
  EXPECT_EQ(DllRegisterServer(), HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT));
  // Unregistration reports success on the same unreadable registry, unlike registration, which
  // passes the error on.
  EXPECT_EQ(DllUnregisterServer(), S_OK);
}

TEST(ComServerClasses, TheDebuggerAndUnknownClassesAreNotAvailable) {
  // The last of the three is an interface identifier, which must not be taken for a class.
  for (const CLSID& clsid : {CLSID_Quoringer, CLSID_NULL, IID_IScriptLogger}) {
    // Starts as a pointer that is not null, so the check below proves that the call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
  }
  // Must hold before the entries are indexed below.
  ASSERT_EQ(ServerClasses().size(), 3u);
  EXPECT_EQ(*ServerClasses()[0].clsid, CLSID_ATLQuorinPanelInfo);
  EXPECT_EQ(*ServerClasses()[1].clsid, CLSID_BHOIEInstance);
  EXPECT_EQ(*ServerClasses()[2].clsid, CLSID_ScriptLogger);
}

}  // namespace
}  // namespace ombrix::test
