/*
 * Compiles small resource scripts held in memory and checks the bytes, the dependency list and the
 * error texts that come out. A fixture test registers its files with File and passes a script to
 * Compile, which reads the finished directory back as a list of resources; Data then picks one out
 * by type and name. ErrorOf takes the same path but returns the message of the CompileError. The
 * last test needs no script: it checks the C++ source and the dependency file written for given
 * bytes and paths.
 */
#include "tools/rc/compiler.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/dialog_template.h"
#include "platform/base/resource_directory.h"
#include "platform/base/text_conversion.h"
#include "platform/base/version_info.h"
#include "tools/rc/generated_source.h"

namespace {

using ombrix::resources::ResourceKey;
using ombrix::resources::ResourceView;

// GoogleTest makes a new fixture object for each test, so files do not leak from one test to the
// next. Within a test they stay registered over several Compile calls.
class ResourceCompilerTest : public ::testing::Test {
 protected:
  // Puts the file beside main.rc, where quoted names are looked up. Files for other directories,
  // such as /include, go to m_files directly.
  void File(const std::string& name, std::string content) { m_files.Add("/src/" + name, std::move(content)); }

  // Compiles /src/main.rc; answers its resources.
  std::vector<ResourceView> Compile(const std::string& script) {
    // Tests that compile several scripts in a row need this to take the place of the previous
    // main.rc.
    File("main.rc", script);
    m_result = ombrix::rc::Compile("/src/main.rc", {"/include"}, m_files);
    return ombrix::resources::ReadDirectories(m_result.directory);
  }

  // The error text of a script that must not compile.
  std::string ErrorOf(const std::string& script) {
    // Only CompileError is turned into text; another exception leaves the function and fails the
    // test.
    try {
      Compile(script);
    } catch (const ombrix::rc::CompileError& error) {
      return error.what();
    }
    // An ordinary return value and not a test failure, so that a test can also compare against it
    // with EXPECT_NE.
    return "compiled";
  }

  // Takes the first match and ignores the language. The string holds the raw bytes, zeros
  // included, so expected values with zero bytes need an explicit length.
  static std::string Data(const std::vector<ResourceView>& all, const ResourceKey& type, const ResourceKey& name) {
    for (const auto& resource : all)
      if (resource.type == type && resource.name == name)
        return std::string(reinterpret_cast<const char*>(resource.data.data()), resource.data.size());
    return "<missing>";
  }

  ombrix::rc::MemoryFiles m_files;
  ombrix::rc::CompileResult m_result;
};

ResourceKey Number(WORD id) { return ResourceKey::Number(id); }
ResourceKey Named(const char16_t* name) { return ResourceKey::Named(name); }

// The header also holds a C declaration, which must not disturb the script that includes it, and
// its #define ends in a comment that must not become part of the value.
TEST_F(ResourceCompilerTest, HeadersGiveIdsAndScriptsNest) {
  File("resource.h", "#pragma once\n#define IDR_SCRIPT 4025 // the wrapper\nint ignored_declaration;\n");
  File("parts/more.rc", "IDR_MORE RCDATA BEGIN 1 END\n");
  File("console.js", "console.log(1);\n");
  m_files.Add("/include/shared.h", "#define IDR_MORE 77\n");
  const auto all = Compile(
      "#include \"resource.h\"\n#include <shared.h>\n/* block\n comment */\n"
      "IDR_SCRIPT SCRIPT \"console.js\"\n#include \"parts\\\\more.rc\"\n");
  EXPECT_EQ(Data(all, Named(u"SCRIPT"), Number(4025)), "console.log(1);\n");
  // Type 10 is RCDATA. A plain number is stored as a 16-bit little-endian word, so 1 becomes the
  // bytes 01 00.
  EXPECT_EQ(Data(all, Number(10), Number(77)), std::string("\x01\x00", 2));
  // The script and its includes come first, in the order they are opened, then the data files.
  // That puts console.js last, although the script names it before it includes more.rc.
  const std::vector<std::filesystem::path> expected = {"/src/main.rc", "/src/resource.h", "/include/shared.h",
                                                       "/src/parts/more.rc", "/src/console.js"};
  EXPECT_EQ(m_result.dependencies, expected);
}

TEST_F(ResourceCompilerTest, ConditionsChooseBranches) {
  // With FEATURE at 2 the first #if holds and resource 1 gets the value 1. The unbalanced text
  // under APSTUDIO_INVOKED must be skipped without being parsed. #ifndef fails, so the #elif gives
  // resource 2 the value 3, and after #undef the #error is not reached.
  const auto all = Compile(
      "#define FEATURE 2\n"
      "#if defined(FEATURE) && FEATURE > 1\n1 RCDATA BEGIN 1 END\n#else\n1 RCDATA BEGIN 2 END\n#endif\n"
      "#ifdef APSTUDIO_INVOKED\nTEXTINCLUDE garbage ( {\n#endif\n"
      "#ifndef FEATURE\n2 RCDATA BEGIN 2 END\n#elif FEATURE == 2\n2 RCDATA BEGIN 3 END\n#endif\n"
      "#undef FEATURE\n#ifdef FEATURE\n#error not expected\n#endif\n");
  EXPECT_EQ(Data(all, Number(10), Number(1)), std::string("\x01\x00", 2));
  EXPECT_EQ(Data(all, Number(10), Number(2)), std::string("\x03\x00", 2));
}

// A type that is not predefined is stored under its name, while RT_MANIFEST and a bare 24 mean the
// same numeric type.
TEST_F(ResourceCompilerTest, CustomTypesAndManifest) {
  File("reg.rgs", "HKCR {}");
  File("lib.idl", "library X {}");
  File("app.manifest", "<assembly/>");
  const auto all = Compile(
      "4001 REGISTRY \"reg.rgs\"\n1 TYPELIB \"lib.idl\"\n1 RT_MANIFEST \"app.manifest\"\n"
      "2 24 \"app.manifest\"\nNAMED \"my type\" DISCARDABLE \"reg.rgs\"\n");
  EXPECT_EQ(Data(all, Named(u"REGISTRY"), Number(4001)), "HKCR {}");
  EXPECT_EQ(Data(all, Named(u"TYPELIB"), Number(1)), "library X {}");
  EXPECT_EQ(Data(all, Number(24), Number(1)), "<assembly/>");
  EXPECT_EQ(Data(all, Number(24), Number(2)), "<assembly/>");
  // The script writes NAMED and "my type", and the lookup uses the opposite case for both, so the
  // case of names must not matter.
  EXPECT_EQ(Data(all, Named(u"MY TYPE"), Named(u"named")), "HKCR {}");
}

TEST_F(ResourceCompilerTest, InlineDataOfNumbersAndStrings) {
  const auto all = Compile("5 RCDATA\nBEGIN\n  0x1234, 0x56789ABCL, \"ab\", L\"c\"\nEND\n");
  // Sizes add up to 10: 0x1234 takes 2 bytes, the L suffix makes the next number 4, "ab" takes 2
  // with no terminator, and L"c" is one UTF-16 unit of 2. The literal is split after \x56 because
  // the hex escape would otherwise swallow the letters a and b.
  EXPECT_EQ(Data(all, Number(10), Number(5)), std::string("\x34\x12\xBC\x9A\x78\x56" "ab" "c\0", 10));
}

TEST_F(ResourceCompilerTest, BitmapsDropTheFileHeader) {
  // A BMP file header is 14 bytes long: the letters BM and 12 more. A bitmap resource starts right
  // after it, so only "DIB" remains.
  std::string bmp = "BM" + std::string(12, '\0') + "DIB";
  File("logo.bmp", bmp);
  File("bad.bmp", "GIF89a");
  EXPECT_EQ(Data(Compile("226 BITMAP \"logo.bmp\"\n"), Number(2), Number(226)), "DIB");
  EXPECT_EQ(ErrorOf("1 BITMAP \"bad.bmp\"\n"), "/src/main.rc:1: error: not a BMP file");
}

TEST_F(ResourceCompilerTest, IconsBecomeImagesAndAGroup) {
  // The icon file header has three words: reserved 0, type 1 for icons, and an image count of 2.
  // The explicit length keeps the zero bytes.
  std::string ico("\0\0\1\0\2\0", 6);
  // One 16-byte directory entry: 8 bytes of size, colour and plane fields, then the byte count and
  // file offset of the image.
  auto entry = [](char size, DWORD bytes, DWORD offset) {
    std::string e = {size, size, 0, 0, 1, 0, 32, 0};
    e.append(reinterpret_cast<const char*>(&bytes), 4);
    e.append(reinterpret_cast<const char*>(&offset), 4);
    return e;
  };
  // The image data starts after the header and two entries, at 6 + 2 * 16 = 38. The first image is
  // 3 bytes long, so the second starts at 41.
  ico += entry(16, 3, 38) + entry(32, 2, 41) + "AAA" + "BB";
  File("app.ico", ico);
  const auto all = Compile("IDI_APP ICON \"app.ico\"\n");
  // Each image becomes a resource of type 3 numbered from 1, and the group of type 14 carries the
  // script's name.
  EXPECT_EQ(Data(all, Number(3), Number(1)), "AAA");
  EXPECT_EQ(Data(all, Number(3), Number(2)), "BB");
  const std::string group = Data(all, Number(14), Named(u"IDI_APP"));
  // A group entry is 14 bytes, not 16, because a 2-byte image id replaces the 4-byte file offset.
  // The entries therefore start at 6 and 20, with the id 12 bytes into each.
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  EXPECT_EQ(group[4], 2);
  EXPECT_EQ(group[6], 16);
  EXPECT_EQ(group[6 + 12], 1) << "first image's id";
  EXPECT_EQ(group[20], 32);
  EXPECT_EQ(group[20 + 12], 2);
}

TEST_F(ResourceCompilerTest, DialogShorthandsAndStyles) {
  const auto all = Compile(
      "100 DIALOGEX 1, 2, 3, 4\nSTYLE WS_CHILD\nEXSTYLE WS_EX_CLIENTEDGE | WS_EX_CONTROLPARENT\nBEGIN\n"
      "  PUSHBUTTON \"Go\", 10, 0, 0, 5, 5, BS_FLAT\n"
      "  GROUPBOX \"Box\", 11, 0, 0, 5, 5\n"
      "  AUTOCHECKBOX \"Check\", 12, 0, 0, 5, 5, NOT WS_TABSTOP\n"
      "  COMBOBOX 13, 0, 0, 5, 5, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL\n"
      "  EDITTEXT 14, 0, 0, 5, 5, ES_MULTILINE | ES_READONLY, WS_EX_STATICEDGE\n"
      "  CONTROL \"\", 15, \"ToolbarWindow32\", TBSTYLE_FLAT | CCS_NODIVIDER, 0, 0, 5, 5\n"
      "  CONTROL \"x\", 16, BUTTON, BS_AUTORADIOBUTTON, 0, 0, 5, 5\n"
      "  ICON 4, 17, 3, 3\n"
      "  RTEXT \"r\", -1, 0, 0, 1, 1\n"
      "END\n");
  const std::string data = Data(all, Number(5), Number(100));
  const auto dialog = ombrix::resources::ParseDialogTemplate(std::span(reinterpret_cast<const BYTE*>(data.data()), data.size()));
  ASSERT_TRUE(dialog);
  // Only WS_CHILD is left, so a STYLE statement replaces the default dialog style instead of
  // adding to it.
  EXPECT_EQ(dialog->style, 0x40000000u);
  EXPECT_EQ(dialog->exStyle, 0x10200u);
  EXPECT_FALSE(dialog->font);
  // Every control starts from WS_CHILD | WS_VISIBLE, 0x50000000. PUSHBUTTON adds WS_TABSTOP
  // (0x10000) and the script BS_FLAT (0x8000), which gives 0x50018000. NOT WS_TABSTOP takes the
  // check box's default away again, and EDITTEXT also brings WS_BORDER (0x800000).
  const struct {
    DWORD style;
    DWORD exStyle;
    std::u16string windowClass;
  } expected[] = {
      {0x50018000, 0, u"Button"},          {0x50000007, 0, u"Button"},
      {0x50000003, 0, u"Button"},          {0x50210103, 0, u"ComboBox"},
      {0x50810804, 0x20000, u"Edit"},      {0x50000840, 0, u"ToolbarWindow32"},
      {0x50000009, 0, u"Button"},          {0x50000003, 0, u"Static"},
      {0x50020002, 0, u"Static"},
  };
  // An ASSERT, because the loop below indexes items by the length of the expected table.
  ASSERT_EQ(dialog->items.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(dialog->items[i].style, expected[i].style) << i;
    EXPECT_EQ(dialog->items[i].exStyle, expected[i].exStyle) << i;
    EXPECT_EQ(ombrix::resources::ClassNameOf(dialog->items[i].windowClass), expected[i].windowClass) << i;
  }
  // An ICON statement's first operand names an icon resource, so the title is the ordinal 4 and
  // not text.
  EXPECT_EQ(dialog->items[7].title.ordinal, std::optional<WORD>(4));
  // DIALOGEX items have 32-bit ids, so -1 fills all 32 bits.
  EXPECT_EQ(dialog->items[8].id, 0xFFFFFFFFu);
}

TEST_F(ResourceCompilerTest, VersionInfoReadsBackThroughTheQueries) {
  const auto all = Compile(
      "1 VERSIONINFO\nFILEVERSION 0,4,1,0\nPRODUCTVERSION 0,4,1\nFILEFLAGS VS_FF_DEBUG | VS_FF_PRERELEASE\n"
      "BEGIN\n BLOCK \"StringFileInfo\"\n BEGIN\n  BLOCK \"040904b0\"\n  BEGIN\n"
      "   VALUE \"FileDescription\", \"Ombrix \" \"add-on\"\n   VALUE \"Empty\", \"\"\n  END\n END\n"
      " BLOCK \"VarFileInfo\"\n BEGIN\n  VALUE \"Translation\", 0x409, 1200\n END\nEND\n");
  const std::string block = Data(all, Number(16), Number(1));
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
  VS_FIXEDFILEINFO fixed{};
  // Copied out, since the bytes of a std::string need not be aligned for the structure.
  std::memcpy(&fixed, value, sizeof fixed);
  // Each half packs two parts, high word first: 0,4 gives 0x4 and 1,0 gives 0x10000.
  // PRODUCTVERSION names only three parts, and the fourth counts as 0.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x4u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x10000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x10000u);
  EXPECT_EQ(fixed.dwFileFlags, 3u);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\FileDescription", &value, &length));
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value)), u"Ombrix add-on");
  // For strings the length counts characters with the terminator: 13 + 1 for the two joined
  // literals, and 1 for the empty value below.
  EXPECT_EQ(length, 14u);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Empty", &value, &length));
  EXPECT_EQ(length, 1u);
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length));
  // For binary values the length is in bytes, here two words: language and code page.
  EXPECT_EQ(length, 4u);
}

TEST_F(ResourceCompilerTest, StringTablesWithLanguagesAndEncodings) {
  // A lone E9 byte is not valid UTF-8, so this file has to be read in a single-byte code page.
  File("latin.rc", std::string("STRINGTABLE BEGIN 1 \"caf\xE9\" END\n"));
  File("utf8.rc", "STRINGTABLE BEGIN 2 \"caf\xC3\xA9 \xE2\x82\xAC\" END\n");
  std::string utf16 = "\xFF\xFE";
  // Widens ASCII to UTF-16LE by a zero byte after each character, to follow the byte order mark.
  for (char c : std::string("STRINGTABLE BEGIN 3 \"w\" END\n")) utf16 += std::string{c, '\0'};
  File("utf16.rc", utf16);
  const auto all = Compile(
      "#include \"latin.rc\"\n#include \"utf8.rc\"\n#include \"utf16.rc\"\n"
      "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\nSTRINGTABLE\nBEGIN\n  1, \"Kaffee\"\nEND\n");
  std::vector<std::pair<WORD, std::string>> blocks;
  for (const auto& resource : all)
    if (resource.type == Number(6)) blocks.emplace_back(resource.language, std::string(reinterpret_cast<const char*>(resource.data.data()), resource.data.size()));
  // A string table resource holds 16 strings of one language. Ids 1 to 3 from the three files
  // share the block for ids 0 to 15, and the German string makes the second block.
  ASSERT_EQ(blocks.size(), 2u);
  // Entries are a length word followed by that many UTF-16 units, with no terminator, so reaching
  // one means walking over those before it. An absent string is just a zero length: index 1 starts
  // at byte 2. The loop ends only at the index, which must lie below 16.
  auto stringAt = [](const std::string& block, int index) {
    std::size_t at = 0;
    for (int i = 0;; ++i) {
      WORD length = 0;
      std::memcpy(&length, block.data() + at, 2);
      if (i == index) {
        std::u16string text(length, u'\0');
        std::memcpy(text.data(), block.data() + at + 2, length * 2u);
        return text;
      }
      at += 2 + length * 2u;
    }
  };
  // Picks by language so that the test does not depend on the order of the blocks. 0x409 applies
  // before any LANGUAGE statement; German with its default sublanguage is 0x407.
  const auto& english = blocks[0].first == 0x409 ? blocks[0].second : blocks[1].second;
  const auto& german = blocks[0].first == 0x407 ? blocks[0].second : blocks[1].second;
  EXPECT_EQ(stringAt(english, 1), u"caf\u00e9");
  EXPECT_EQ(stringAt(english, 2), u"caf\u00e9 \u20ac");
  EXPECT_EQ(stringAt(english, 3), u"w");
  EXPECT_EQ(stringAt(german, 1), u"Kaffee");
}

TEST_F(ResourceCompilerTest, ErrorsNameTheFileAndLine) {
  File("bad.h", "#define OK 1\n#if\n");
  File("inner.rc", "\n\n1 RCDATA BEGIN 1, END\n2 RCDATA BEGIN ) END\n");
  const struct {
    std::string script;
    std::string error;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n  1 \"unterminated\nEND\n", "/src/main.rc:3: error: unterminated string"},
      {"1 DIALOGEX 0, 0, WIDTH, 10\nBEGIN\nEND\n", "/src/main.rc:1: error: 'WIDTH' is not defined"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n",
       "/src/main.rc:3: error: unknown control statement (found 'BUTTONX')"},
      {"#include \"missing.h\"\n", "/src/main.rc:1: error: cannot find include file \"missing.h\""},
      {"\n#include \"inner.rc\"\n", "/src/inner.rc:4: error: number expected"},
      {"#include \"bad.h\"\n", "/src/bad.h:2: error: number expected"},
      {"1 RCDATA BEGIN 1 END\n1 RCDATA BEGIN 2 END\n", "/src/main.rc:2: error: resource 1 of type 10 is defined twice"},
      {"STRINGTABLE BEGIN 5 \"a\" 5 \"b\" END\n", "/src/main.rc:1: error: string 5 is defined twice"},
      {"#ifdef X\n", "/src/main.rc:0: error: #if without #endif in this file"},
      {"#endif\n", "/src/main.rc:1: error: #endif without #if"},
      {"1 RCDATA BEGIN 1 / 0 END\n", "/src/main.rc:1: error: division by zero"},
      {"1 RCDATA BEGIN 1\n", "/src/main.rc:1: error: END expected (found the end of the script)"},
      {"1 SCRIPT \"absent.js\"\n", "/src/main.rc:1: error: cannot find file \"absent.js\""},
      {"1 MENU BEGIN POPUP \"x\" BEGIN MENUITEM \"y\" 5 END END\n", "/src/main.rc:1: error: ',' expected (found '5')"},
      {"1 ACCELERATORS BEGIN END\n", "/src/main.rc:1: error: ACCELERATORS resources are not supported (found 'ACCELERATORS')"},
      {"1 RCDATA BEGIN 1 @ END\n", "/src/main.rc:1: error: unexpected character '@'"},
      {"#error stop here\n", "/src/main.rc:1: error: #error stop here"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.script), c.error) << c.script;
}

TEST_F(ResourceCompilerTest, DeepNestingIsAnErrorNotACrash) {
  // 5000 parentheses go far past the expression parser's depth limit, which must end the recursion
  // before the stack runs out.
  EXPECT_NE(ErrorOf("1 RCDATA BEGIN " + std::string(5000, '(') + "1" + std::string(5000, ')') + " END\n"), "compiled");
  std::string menu = "1 MENU BEGIN ";
  for (int i = 0; i < 40; ++i) menu += "POPUP \"p\" BEGIN ";
  EXPECT_NE(ErrorOf(menu), "compiled");
  File("self.rc", "#include \"self.rc\"\n");
  EXPECT_NE(ErrorOf("#include \"self.rc\"\n").find("nested too deeply"), std::string::npos);
  // Expanding A gives B and then A again, where expansion has to stop. The A that is left reaches
  // the expression parser as an undefined identifier.
  File("loop.h", "#define A B\n#define B A\n");
  EXPECT_NE(ErrorOf("#include \"loop.h\"\n1 RCDATA BEGIN A END\n").find("'A' is not defined"), std::string::npos);
}

TEST(GeneratedSource, PlacesTheDirectoryInTheResourceSection) {
  const std::vector<BYTE> bytes = {0x4F, 0x00, 0xFF};
  const std::string module = ombrix::rc::GeneratedSource(bytes, "/src/ombrix.rc", "");
  EXPECT_NE(module.find("section(\"ombrix_resources\")"), std::string::npos);
  EXPECT_NE(module.find("\"\\x4f\\x00\\xff\""), std::string::npos);
  // The - 1 leaves out the zero that ends the string literal: three bytes of data make an array of
  // four.
  EXPECT_NE(module.find("ModuleResources kResources(kDirectory, sizeof kDirectory - 1)"), std::string::npos);
  // Given a function name, the generator writes a function that returns the bytes, with no section
  // attribute.
  const std::string builtIn = ombrix::rc::GeneratedSource(bytes, "/src/shdoclc.rc", "ShdoclcResources");
  EXPECT_NE(builtIn.find("std::vector<unsigned char> ShdoclcResources()"), std::string::npos);
  EXPECT_EQ(builtIn.find("section("), std::string::npos);
  // Make splits names at spaces, so the space in the path must be escaped with a backslash.
  EXPECT_EQ(ombrix::rc::DependencyFile("/b/out.cpp", {"/s/a b.rc"}), "/b/out.cpp: \\\n  /s/a\\ b.rc\n");
}

}  // namespace
