/*
 * Checks how category registration shows up in the registry by comparing the exported text of keys
 * under HKEY_CLASSES_ROOT. Before each test the fixture initializes COM and creates a class key
 * with one subkey; the tests then add or remove categories and export again. The machine member is
 * constructed before SetUp touches the registry and destroyed after TearDown.
 */
#include <gtest/gtest.h>

#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/com_ptr.h"
#include "platform/com/component_categories.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_export.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

inline constexpr CLSID CLSID_Band = com::MakeGuid("{12345678-1234-4321-8765-123456789ABC}");
inline constexpr CATID CATID_Other = com::MakeGuid("{87654321-0000-4000-8000-000000000001}");

// A failed export comes back as "error" and its code, so the string comparison in the test shows
// the cause.
std::string Export(const std::u16string& path) {
  std::string text;
  const LONG result = registry::ExportKey({HKEY_CLASSES_ROOT, path}, text);
  return result == ERROR_SUCCESS ? text : "error " + std::to_string(result);
}

class ComponentCategories : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    HKEY key = nullptr;
    // RegCreateKeyExW creates missing parents too, so this one call makes both the class key and
    // its InprocServer32 subkey. That subkey must still be there after categories are removed.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{12345678-1234-4321-8765-123456789ABC}\\InprocServer32", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  void TearDown() override { CoUninitialize(); }

  IsolatedMachine machine;
};

TEST_F(ComponentCategories, ClassCategoriesAreEmptyKeysRemovedWithTheirParentWhenEmpty) {
  const CATID implemented[] = {CATID_CommBand};
  const CATID required[] = {CATID_Other};
  // The last argument chooses the direction: true writes one empty subkey per category, false
  // takes them away.
  ASSERT_EQ(com::UpdateClassCategories(CLSID_Band, implemented, required, true), S_OK);
  EXPECT_EQ(Export(u"CLSID\\{12345678-1234-4321-8765-123456789ABC}"),
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Implemented Categories]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Implemented Categories\\"
            "{00021494-0000-0000-C000-000000000046}]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\InprocServer32]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Required Categories]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Required Categories\\"
            "{87654321-0000-4000-8000-000000000001}]\n\n");

  // Each parent loses its only category here, so both parent keys go as well, while the class key
  // stays.
  ASSERT_EQ(com::UpdateClassCategories(CLSID_Band, implemented, required, false), S_OK);
  EXPECT_EQ(Export(u"CLSID\\{12345678-1234-4321-8765-123456789ABC}"),
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\InprocServer32]\n\n");
  // Nothing registered: unregistering again is no failure.
  EXPECT_EQ(com::UpdateClassCategories(CLSID_Band, implemented, required, false), S_OK);
}

TEST_F(ComponentCategories, AnotherCategoryKeepsTheImplementedCategoriesKey) {
  const CATID both[] = {CATID_CommBand, CATID_Other};
  const CATID ours[] = {CATID_CommBand};
  ASSERT_EQ(com::UpdateClassCategories(CLSID_Band, both, {}, true), S_OK);
  // Two categories were registered and one is removed, so the parent still has a child and must
  // remain.
  ASSERT_EQ(com::UpdateClassCategories(CLSID_Band, ours, {}, false), S_OK);
  EXPECT_EQ(Export(u"CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Implemented Categories"),
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Implemented Categories]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{12345678-1234-4321-8765-123456789ABC}\\Implemented Categories\\"
            "{87654321-0000-4000-8000-000000000001}]\n\n");
}

TEST_F(ComponentCategories, TheManagerNeedsNoRegistrationAndDescribesCategories) {
  com::ComPtr<ICatRegister> manager;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                             IID_PPV_ARGS(manager.ReleaseAndGetAddressOf())),
            S_OK);
  // The locale 0x409 becomes the value name in hexadecimal without a prefix, "409", and the
  // description becomes its data.
  CATEGORYINFO info{CATID_Other, 0x409, u"Sample category"};
  ASSERT_EQ(manager->RegisterCategories(1, &info), S_OK);
  EXPECT_EQ(Export(u"Component Categories"),
            "[HKEY_CLASSES_ROOT\\Component Categories]\n\n"
            "[HKEY_CLASSES_ROOT\\Component Categories\\{87654321-0000-4000-8000-000000000001}]\n"
            "\"409\"=\"Sample category\"\n\n");
  CATID id = CATID_Other;
  ASSERT_EQ(manager->UnRegisterCategories(1, &id), S_OK);
  // Unlike the category parents under a class, this root key stays when its last category is
  // removed.
  EXPECT_EQ(Export(u"Component Categories"), "[HKEY_CLASSES_ROOT\\Component Categories]\n\n");
  // A count of 1 promises one element, so a null array is refused.
  EXPECT_EQ(manager->RegisterClassImplCategories(CLSID_Band, 1, nullptr), E_POINTER);
}

}  // namespace
}  // namespace ombrix::test
