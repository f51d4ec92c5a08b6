/*
 * Tests finding, loading and decoding resources: raw data, strings, dialogs and menus. They come
 * from a library loaded by the fixture, the same library opened as data, the test program itself,
 * and a module whose directory is built in memory. Raw data is reached in a fixed order:
 * FindResourceW gives the entry, LoadResource and LockResource lead to its bytes, and
 * SizeofResource tells how many there are. The template tests at the end need no module; they feed
 * bytes straight to the parsers, including data cut short.
 */
#include "platform/base/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/base/built_in_module.h"
#include "platform/base/dialog_template.h"
#include "platform/base/last_error.h"
#include "platform/base/menu_template.h"
#include "platform/base/module.h"
#include "platform/base/resource_writer.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"

namespace {

namespace fs = std::filesystem;

std::u16string VersionedModulePath() {
  return ombrix::Utf8ToWide((fs::path(OMBRIX_BINARY_DIR) / "lib/libombrix_test_versioned.so").string());
}

class ResourceTest : public ::testing::Test {
 protected:
  // The member initializer has already loaded the module. A fatal failure here makes GoogleTest
  // skip the test body, so no test runs with a null module, which the resource calls would take
  // for the executable.
  void SetUp() override { ASSERT_NE(m_module, nullptr) << GetLastError(); }
  void TearDown() override { FreeLibrary(m_module); }

  // Copies the bytes of a resource, or returns an empty string if it is not found, so that a
  // missing resource shows up as a failed comparison. The length comes from SizeofResource because
  // resource data need not end in a NUL.
  std::string Data(LPCWSTR name, LPCWSTR type) {
    HRSRC found = FindResourceW(m_module, name, type);
    if (!found) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(m_module, found)));
    return std::string(data, SizeofResource(m_module, found));
  }

  HMODULE m_module = LoadLibraryW(VersionedModulePath().c_str());
};

TEST_F(ResourceTest, CustomResourceFromAFile) {
  EXPECT_EQ(Data(MAKEINTRESOURCEW(4001), u"REGISTRY"), "HKCR\r\n{\r\n    NoRemove CLSID\r\n}\r\n");
  // The text "#4001" means the integer id 4001, and type names match without regard to case.
  EXPECT_EQ(Data(u"#4001", u"registry"), Data(MAKEINTRESOURCEW(4001), u"REGISTRY"));
}

TEST_F(ResourceTest, MissingResourcesSayWhatIsMissing) {
  // The first row has a known id under an unknown type, the second an unknown id under a known
  // type. The error has to tell which of the two levels was missing.
  const struct {
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  } cases[] = {{MAKEINTRESOURCEW(4001), u"SCRIPT", ERROR_RESOURCE_TYPE_NOT_FOUND},
               {MAKEINTRESOURCEW(4002), u"REGISTRY", ERROR_RESOURCE_NAME_NOT_FOUND}};
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(m_module, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // FindResourceExW takes the type before the name, the reverse of FindResourceW. The resource
  // exists in US English, and a request for another English sublanguage must fail instead of
  // falling back to it.
  EXPECT_EQ(FindResourceExW(m_module, u"REGISTRY", MAKEINTRESOURCEW(4001), MAKELANGID(LANG_ENGLISH, 2)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
  EXPECT_NE(FindResourceExW(m_module, u"REGISTRY", MAKEINTRESOURCEW(4001), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
            nullptr);
}

TEST_F(ResourceTest, HandlesOfOneModuleAreRefusedByAnother) {
  HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(4001), u"REGISTRY");
  ASSERT_NE(found, nullptr);
  // A null module means the executable, so an entry found in the library is foreign to it.
  EXPECT_EQ(SizeofResource(nullptr, found), 0u);
  EXPECT_EQ(LoadResource(nullptr, found), nullptr);
  EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&found), MAKEINTRESOURCEW(4001), u"REGISTRY"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ResourceTest, LoadStringCopiesCutsAndLends) {
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(m_module, 101, buffer, 64), 21);
  EXPECT_EQ(std::u16string(buffer), u"Hello from the module");
  EXPECT_EQ(LoadStringW(m_module, 300, buffer, 64), 6);
  EXPECT_EQ(std::u16string(buffer), u"Caf\u00e9 \u20ac");
  // Six units hold five characters and the terminator, so the text is cut to "Hello" and the
  // result counts only what was copied.
  EXPECT_EQ(LoadStringW(m_module, 101, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"Hello");

  LPCWSTR lent = nullptr;
  // A buffer size of 0 changes the meaning of the pointer argument: it receives the address of the
  // text inside the resource, not a copy. That text is counted and not terminated, so the returned
  // 21 is needed to read it.
  EXPECT_EQ(LoadStringW(m_module, 101, reinterpret_cast<LPWSTR>(&lent), 0), 21);
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(std::u16string(lent, 21), u"Hello from the module");

  // Strings are stored in blocks of 16, and ids 96 to 111 share one. Id 102 therefore finds a
  // block with an empty slot, while 5000 finds no block; both give 0.
  EXPECT_EQ(LoadStringW(m_module, 102, buffer, 64), 0) << "a free slot of the same block";
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(LoadStringW(m_module, 5000, buffer, 64), 0);
}

TEST_F(ResourceTest, DialogTemplateReadsBack) {
  const std::string data = Data(MAKEINTRESOURCEW(200), RT_DIALOG);
  const auto dialog = ombrix::resources::ParseDialogTemplate(std::span(reinterpret_cast<const BYTE*>(data.data()), data.size()));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, u"Sample");
  EXPECT_EQ(dialog->cx, 186);
  EXPECT_EQ(dialog->style, 0x40u | 0x80u | 0x80000000u | 0x00C00000u | 0x00080000u);
  ASSERT_TRUE(dialog->font);
  EXPECT_EQ(dialog->font->typeface, u"MS Shell Dlg");
  EXPECT_EQ(dialog->font->pointSize, 8);
  EXPECT_EQ(dialog->font->weight, 400);
  EXPECT_EQ(dialog->font->charset, 1);
  ASSERT_EQ(dialog->items.size(), 4u);
  const auto& label = dialog->items[0];
  EXPECT_EQ(ombrix::resources::ClassNameOf(label.windowClass), u"Static");
  // The extended template form keeps control ids in 32 bits, so this value must not come back cut
  // to 16.
  EXPECT_EQ(label.id, 0xFFFFFFFFu);
  EXPECT_EQ(label.style, 0x50020000u);  // WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT
  const auto& edit = dialog->items[1];
  EXPECT_EQ(ombrix::resources::ClassNameOf(edit.windowClass), u"Edit");
  EXPECT_EQ(edit.style, 0x50010080u) << "WS_BORDER taken away by NOT, ES_AUTOHSCROLL added";
  EXPECT_EQ(dialog->items[2].style, 0x50010001u);  // BS_DEFPUSHBUTTON | WS_TABSTOP
  EXPECT_EQ(dialog->items[2].title.text, u"OK");
  EXPECT_EQ(dialog->items[2].id, 1u);
  EXPECT_EQ(ombrix::resources::ClassNameOf(dialog->items[3].windowClass), u"SysTreeView32");
  EXPECT_EQ(dialog->items[3].style, 0x50800001u);
}

TEST_F(ResourceTest, MenuTemplateReadsBack) {
  const std::string data = Data(MAKEINTRESOURCEW(210), RT_MENU);
  const auto menu = ombrix::resources::ParseMenuTemplate(std::span(reinterpret_cast<const BYTE*>(data.data()), data.size()));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 1u);
  const auto& popup = menu->items[0];
  EXPECT_EQ(popup.text, u"Context");
  EXPECT_TRUE(popup.flags & ombrix::resources::kMenuPopup);
  ASSERT_EQ(popup.children.size(), 3u);
  EXPECT_EQ(popup.children[0].text, u"&Copy\tCtrl+C");
  EXPECT_EQ(popup.children[0].id, 32771);
  EXPECT_EQ(popup.children[1].flags, ombrix::resources::kMenuSeparator);
  // This is the last child, so in the binary form it also carries the end-of-list flag. The exact
  // comparison checks that the parser leaves that flag out.
  EXPECT_EQ(popup.children[2].flags, ombrix::resources::kMenuGrayed);
}

// Collects one name per call, with the vector's address passed through the parameter; returning
// TRUE asks for the next. The name is an integer id held in the pointer's value and must not be
// read as text, so this suits only types with integer names.
BOOL CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR parameter) {
  reinterpret_cast<std::vector<WORD>*>(parameter)->push_back(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

TEST_F(ResourceTest, EnumeratesNamesOfAType) {
  std::vector<WORD> names;
  ASSERT_TRUE(EnumResourceNamesW(m_module, RT_STRING, CollectName, reinterpret_cast<LONG_PTR>(&names)));
  std::sort(names.begin(), names.end());
  // The block of a string id is id / 16 + 1: 101 / 16 is 6, giving 7, and 300 / 16 is 18, giving
  // 19.
  EXPECT_EQ(names, (std::vector<WORD>{7, 19}));  // blocks of ids 101 and 300
}

TEST(ExecutableResources, AreThoseOfTheTestProgram) {
  WCHAR buffer[64];
  // A null module and the executable's own handle must lead to the same string of 26 characters.
  EXPECT_EQ(LoadStringW(nullptr, 7, buffer, 64), 26);
  EXPECT_EQ(std::u16string(buffer), u"A string of the executable");
  EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 7, buffer, 64), 26);
}

TEST(BuiltInResources, StringTablesOfARegisteredModule) {
  ombrix::resources::DirectoryWriter writer;
  ASSERT_TRUE(writer.AddString(12, ombrix::resources::kEnglishUnitedStates, u"Internet Explorer"));
  // An id already taken in the same language is refused, and the first text stays, as the load
  // below shows.
  EXPECT_FALSE(writer.AddString(12, ombrix::resources::kEnglishUnitedStates, u"twice"));
  HMODULE module = ombrix::RegisterBuiltInModule({u"shdoclc.dll", {}, writer.Finish()});
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(module, 12, buffer, 64), 17);
  EXPECT_EQ(std::u16string(buffer), u"Internet Explorer");
  HMODULE asData = LoadLibraryExW(u"SHDOCLC.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  EXPECT_EQ(asData, module);
  // Id 13 lies in the same block as 12 but was never added, so its slot is empty.
  EXPECT_EQ(LoadStringW(asData, 13, buffer, 64), 0);
  FreeLibrary(asData);
  ombrix::UnregisterBuiltInModule(u"shdoclc.dll");
  // Once the module is unregistered, its old handle must no longer reach the strings.
  EXPECT_EQ(LoadStringW(module, 12, buffer, 64), 0);
}

TEST(DataFileResources, ComeFromTheFileWithoutLoadingIt) {
  HMODULE data = LoadLibraryExW(VersionedModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  // This relies on the fixture's tests having freed the same library; if one were still loaded, it
  // would be found here by name.
  EXPECT_EQ(GetModuleHandleW(u"libombrix_test_versioned.so"), nullptr) << "not mapped";
  WCHAR buffer[64];
  EXPECT_EQ(LoadStringW(data, 101, buffer, 64), 21);
  EXPECT_NE(FindResourceW(data, MAKEINTRESOURCEW(200), RT_DIALOG), nullptr);
  FreeLibrary(data);
}

TEST(TemplateRoundTrip, DialogWithEveryPart) {
  ombrix::resources::DialogTemplate dialog;
  dialog.style = 0x80C80000;
  dialog.exStyle = 0x200;
  dialog.x = -3;
  dialog.cy = 40;
  dialog.menu = {7, {}};
  dialog.windowClass = {std::nullopt, u"MyClass"};
  dialog.title = u"Title";
  dialog.font = ombrix::resources::DialogFont{9, 700, 1, 0, u"Tahoma"};
  ombrix::resources::DialogItemTemplate item;
  item.id = 0x12345;
  item.windowClass = {ombrix::resources::kButtonClass, {}};
  item.title = {5, {}};
  item.creationData = {1, 2, 3};
  // Items start on 4-byte boundaries, and the three bytes of creation data end on an odd offset.
  // The second copy reads back correctly only if writer and parser agree on the padding between
  // them.
  dialog.items = {item, item};
  const auto bytes = ombrix::resources::EncodeDialogTemplate(dialog);
  const auto parsed = ombrix::resources::ParseDialogTemplate(bytes);
  ASSERT_TRUE(parsed);
  // The encoder sets the font bit when the dialog has a font, so the comparison adds it to the
  // original style.
  EXPECT_EQ(parsed->style, dialog.style | ombrix::resources::kSetFontStyle);
  EXPECT_EQ(parsed->x, -3);
  EXPECT_EQ(parsed->menu, dialog.menu);
  EXPECT_EQ(parsed->windowClass, dialog.windowClass);
  EXPECT_EQ(parsed->font->weight, 700);
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ(parsed->items[1].id, 0x12345u);
  EXPECT_EQ(parsed->items[1].title, item.title);
  EXPECT_EQ(parsed->items[1].creationData, item.creationData);
  // Every shorter prefix, from no bytes to one byte less than the whole, must be refused and not
  // taken for a smaller dialog.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    EXPECT_FALSE(ombrix::resources::ParseDialogTemplate(std::span(bytes.data(), cut))) << cut;
}

TEST(TemplateRoundTrip, ClassicDialogTemplate) {
  // DLGTEMPLATE with one button, written as the classic form lays it out.
  const std::vector<WORD> words = {0x0040, 0x80C8, 0, 0, 1, 10, 20, 100, 50, 0, 0, u'T', 0, 8, u'A', 0,
                                   0x0000, 0x5001, 0, 0, 5, 6, 40, 14, 1, 0xFFFF, 0x80, u'O', u'K', 0, 0};
  // The header fills 16 words, which is 32 bytes, so the item follows on a 4-byte boundary without
  // padding.
  std::vector<BYTE> bytes(words.size() * 2);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  const auto parsed = ombrix::resources::ParseDialogTemplate(bytes);
  ASSERT_TRUE(parsed);
  // The low word is stored first: 0x0040 and 0x80C8 make 0x80C80040. In the same way, the item's
  // 0x0000 and 0x5001 make 0x50010000.
  EXPECT_EQ(parsed->style, 0x80C80040u);
  EXPECT_EQ(parsed->title, u"T");
  EXPECT_EQ(parsed->font->typeface, u"A");
  ASSERT_EQ(parsed->items.size(), 1u);
  EXPECT_EQ(parsed->items[0].style, 0x50010000u);
  EXPECT_EQ(parsed->items[0].id, 1u);
  EXPECT_EQ(parsed->items[0].title.text, u"OK");
}

TEST(TemplateRoundTrip, MenuNestingAndCutData) {
  using ombrix::resources::MenuItemTemplate;
  ombrix::resources::MenuTemplate menu;
  menu.items = {MenuItemTemplate{0, 1, u"One", {}},
                MenuItemTemplate{ombrix::resources::kMenuPopup, 0, u"Sub",
                                 {MenuItemTemplate{ombrix::resources::kMenuChecked, 2, u"Two", {}},
                                  MenuItemTemplate{ombrix::resources::kMenuSeparator, 0, {}, {}}}}};
  const auto bytes = ombrix::resources::EncodeMenuTemplate(menu);
  const auto parsed = ombrix::resources::ParseMenuTemplate(bytes);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->items.size(), 2u);
  EXPECT_EQ(parsed->items[1].children[0].text, u"Two");
  EXPECT_EQ(parsed->items[1].children[0].flags, ombrix::resources::kMenuChecked);
  EXPECT_EQ(parsed->items[1].children[1].flags, ombrix::resources::kMenuSeparator);
  // The first 4 bytes are the menu header and parse alone as a menu without items. From 5 bytes
  // on, a cut leaves some item unfinished, so each such prefix must fail.
  ASSERT_TRUE(ombrix::resources::ParseMenuTemplate(std::span(bytes.data(), 4))) << "an empty menu";
  for (std::size_t cut = 5; cut < bytes.size(); ++cut)
    EXPECT_FALSE(ombrix::resources::ParseMenuTemplate(std::span(bytes.data(), cut))) << cut;
}

}  // namespace
