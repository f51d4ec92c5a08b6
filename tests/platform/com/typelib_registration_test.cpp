/*
 * Checks what RegisterTypeLib writes to the registry and what UnRegisterTypeLib takes away. The
 * fixture parses a small library from source, the tests register it, and Export turns the TypeLib
 * branch into text. Comparing the whole text catches missing keys and unexpected extra ones alike.
 */
#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/com/type_library.h"
#include "platform/com/typelib_registration.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_export.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

constexpr const char* kSource = R"(
[uuid(4F0E6C6A-1D5B-4A57-9E3B-2C5B7F7C9A10), version(1.2), helpstring("Sample 1.2 Type Library")]
library SampleLib
{
  [object, uuid(5F0E6C6A-1D5B-4A57-9E3B-2C5B7F7C9A10), dual, helpstring("ISample Interface")]
  interface ISample : IDispatch
  {
    [id(1)] HRESULT Say([in] BSTR text);
  };
};
)";

// A failed export returns its error code as text, so the comparison in the test fails and shows
// the code.
std::string Export() {
  std::string text;
  const LONG result = registry::ExportKey({HKEY_CLASSES_ROOT, u"TypeLib"}, text);
  return result == ERROR_SUCCESS ? text : "error " + std::to_string(result);
}

class TypeLibRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(com::LoadTypeLibFromSource(kSource, library.ReleaseAndGetAddressOf()), S_OK);
  }
  IsolatedMachine machine;
  com::ComPtr<ITypeLib> library;
};

TEST_F(TypeLibRegistration, RecordsTheLibraryUnderItsVersion) {
  // With no help directory given, HELPDIR is derived from the library's path by dropping the file
  // name. The version key 1.2 comes from the source, and the 0 below it is the language.
  ASSERT_EQ(RegisterTypeLib(library.Get(), u"/opt/ombrix/lib/libombrix.so", nullptr), S_OK);
  const std::string key = "[HKEY_CLASSES_ROOT\\TypeLib\\{4F0E6C6A-1D5B-4A57-9E3B-2C5B7F7C9A10}";
  EXPECT_EQ(Export(), "[HKEY_CLASSES_ROOT\\TypeLib]\n\n" + key + "]\n\n" + key +
                          "\\1.2]\n@=\"Sample 1.2 Type Library\"\n\n" + key + "\\1.2\\0]\n\n" + key +
                          "\\1.2\\0\\win64]\n@=\"/opt/ombrix/lib/libombrix.so\"\n\n" + key + "\\1.2\\FLAGS]\n@=\"0\"\n\n" +
                          key + "\\1.2\\HELPDIR]\n@=\"/opt/ombrix/lib\"\n\n");
  // Registering the same library again must succeed over the existing keys.
  ASSERT_EQ(RegisterTypeLib(library.Get(), u"/opt/ombrix/lib/libombrix.so", nullptr), S_OK);
}

TEST_F(TypeLibRegistration, UnregisteringRemovesTheLibraryKeyWhenNothingIsLeft) {
  ASSERT_EQ(RegisterTypeLib(library.Get(), u"/x/libombrix.so", u"/help"), S_OK);
  const GUID libid = com::MakeGuid("{4F0E6C6A-1D5B-4A57-9E3B-2C5B7F7C9A10}");
  // The arguments are major version 1, minor version 2 and language 0, matching the keys written.
  // As this was the only version, the library's own GUID key goes too, and just the empty TypeLib
  // key stays.
  ASSERT_EQ(UnRegisterTypeLib(libid, 1, 2, 0, SYS_WIN64), S_OK);
  EXPECT_EQ(Export(), "[HKEY_CLASSES_ROOT\\TypeLib]\n\n");
  EXPECT_EQ(UnRegisterTypeLib(libid, 1, 2, 0, SYS_WIN64), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(RegisterTypeLib(nullptr, u"/x", nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace ombrix::test
