// The version text that pages read from consoleNative.currentVersion, for builds of the module
// with various version resources, through the module's own class factory and IDispatch.
#include <gtest/gtest.h>

#include "module/module_helpers.h"
#include "module/module_ids.h"
#include "platform/base/module.h"
#include "platform/base/text_conversion.h"
#include "platform/com/class_factory.h"
#include "platform/com/com_ptr.h"
#include "tests/support/child_process.h"
#include "tests/support/dispatch_call.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;
using ombrix::com::ComPtr;
using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);

// A failure at any stage comes back as a text of its own: "(not loaded)" when the library cannot
// be opened, "(no object)" when the export, the factory or the object is not obtained. The
// caller's comparison then shows which stage failed instead of stopping the loop over the
// libraries.
std::u16string VersionReadByAPage(const std::string& library) {
  HMODULE module = LoadLibraryW(ombrix::Utf8ToWide(BuiltFile("lib/" + library).string()).c_str());
  EXPECT_NE(module, nullptr) << library;
  if (!module) return u"(not loaded)";
  std::u16string version = u"(no object)";
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
  ComPtr<IClassFactory> factory;
  ComPtr<IDispatch> console;
  if (getClassObject &&
      SUCCEEDED(getClassObject(CLSID_ScriptLogger, IID_IClassFactory, factory.ReleaseAndGetVoidAddress())) &&
      SUCCEEDED(factory->CreateInstance(nullptr, IID_IDispatch, console.ReleaseAndGetVoidAddress())))
    version = GetTextProperty(console.Get(), u"currentVersion");
  // The object and its factory run code that lives in the module, so both are let go before
  // FreeLibrary; released afterwards, they would call into unmapped memory.
  console = nullptr;
  factory = nullptr;
  FreeLibrary(module);
  return version;
}

TEST(ScriptLoggerVersion, CurrentVersionTrimsTheProductVersionOfTheModule) {
  IsolatedMachine machine;
  const struct {
    const char* library;
    const char16_t* text;
  } cases[] = {
      {"libombrix.so", u"0.4.1"},                // 0.4.1.0
      {"libombrix_version_1_2_0_0.so", u"1.2"},
      {"libombrix_version_2_0_0_0.so", u"2.0"},
      {"libombrix_version_0_0_0_0.so", u".0"},
      {"libombrix_version_1_10_0_0.so", u"1.1"},  // the trim eats the zero of 10
      {"libombrix_version_NONE.so", u""},         // no version resource
  };
  for (const auto& c : cases) EXPECT_EQ(VersionReadByAPage(c.library), c.text) << c.library;
}

TEST(ScriptLoggerVersion, VersionTextRules) {
  const struct {
    DWORD ms, ls;
    const char16_t* text;
  } cases[] = {
      {0x00000004, 0x00010000, u"0.4.1"}, {0x00010002, 0, u"1.2"}, {0x00020000, 0, u"2.0"},
      {0, 0, u".0"},                      {0x0001000A, 0, u"1.1"}, {0x00070000, 0x00000005, u"7.0.0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionTextFromProductVersion(c.ms, c.ls), c.text);
}

}  // namespace
