/*
 * Runs the program's reg command as a child process and checks its exit status, its two output
 * streams and what the registry holds afterwards. Values go in through the command and come back
 * either through its export or, in one test, through the registry functions called in the test's
 * own process. Commands without a registry option work on the file of the test's isolated machine,
 * so that object must exist before the first command runs. Status 0 stands for success, 1 for a
 * key or database that fails and 2 for arguments that are refused.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

// The tests pass only the words after reg. Output and errors come back as separate strings, so a
// test can require that one of them is empty.
ProgramResult Reg(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"reg"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return RunProgram(OMBRIX_BINARY_DIR "/bin/ombrix", words);
}

class RegCommand : public ::testing::Test {
 protected:
  // An ASSERT in a helper returns from the helper only, so after a failed set the test still goes
  // on and reports its later mismatches as well.
  void Set(const std::string& key, const std::string& name, const std::string& type, const std::string& data) {
    const ProgramResult result = Reg({"set", key, name, type, data});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  IsolatedMachine machine;
};

TEST_F(RegCommand, SetValuesAreExportedInTheEditorsForm) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Brastel\\Ombrix\\v0\\Options";
  // An expandable string is exported as the bytes of its UTF-16 text: "1" gives 31,00 and the
  // terminator adds 00,00.
  Set(key, "DisableDebugger", "REG_EXPAND_SZ", "1");
  // The name @ stands for the key's default value, which the export writes without quotes around
  // the name. Quotes and backslashes inside the data are escaped.
  Set(key, "@", "REG_SZ", "a \"quoted\" \\ text");
  Set(key, "Count", "REG_DWORD", "42");
  Set(key, "Blob", "REG_BINARY", "01,ff");
  // The command receives a\0b, where the backslash and zero separate two strings. Each character
  // takes two bytes, each string ends with a zero character and one more ends the list:
  // 61,00,00,00,62,00,00,00,00,00.
  Set(key, "List", "REG_MULTI_SZ", "a\\0b");

  // The key is asked for by its short hive name one level above the values. The export spells the
  // hive out and lists the parent key too, although it has no values.
  const ProgramResult result = Reg({"export", "HKCU\\Software\\Brastel\\Ombrix\\v0"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Brastel\\Ombrix\\v0]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Brastel\\Ombrix\\v0\\Options]\n"
            "\"DisableDebugger\"=hex(2):31,00,00,00\n"
            "@=\"a \\\"quoted\\\" \\\\ text\"\n"
            "\"Count\"=dword:0000002a\n"
            "\"Blob\"=hex:01,ff\n"
            "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\n");
}

TEST_F(RegCommand, WhatItSetsIsWhatTheRegistryHolds) {
  Set("HKLM\\SOFTWARE\\Test", "Mask", "REG_DWORD", "0xFFFFFFFF");
  HKEY key = nullptr;
  // The key is opened in the test's own process, so the check does not rely on the command's
  // export to confirm what its set wrote.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Mask", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // This is the largest number a DWORD holds; one more is refused in the LargeDword case below.
  EXPECT_EQ(value, 0xFFFFFFFFu);
  RegCloseKey(key);
}

// Hives without content are still listed, so the expected text names all three.
TEST_F(RegCommand, ExportWithoutKeyShowsEveryHive) {
  Set("HKCR\\CLSID", "", "REG_SZ", "classes");
  const ProgramResult result = Reg({"export"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CLASSES_ROOT]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID]\n@=\"classes\"\n\n"
            "[HKEY_CURRENT_USER]\n\n"
            "[HKEY_LOCAL_MACHINE]\n\n");
}

TEST_F(RegCommand, DeleteRemovesAValueOrAWholeKey) {
  Set("HKCU\\Software\\Gone\\Deep", "a", "REG_SZ", "x");
  Set("HKCU\\Software\\Gone\\Deep", "b", "REG_SZ", "y");
  // With a value name only that value goes, and b stays in the export. Without one, further down,
  // the key goes together with its subkey.
  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\Gone\\Deep", "a"}).exitCode, 0);
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Gone"}).out,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Software\\Gone]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Gone\\Deep]\n\"b\"=\"y\"\n\n");
  ASSERT_EQ(Reg({"delete", "HKCU\\Software\\Gone"}).exitCode, 0);
  const ProgramResult missing = Reg({"export", "HKCU\\Software\\Gone"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("HKEY_CURRENT_USER\\Software\\Gone: no such key"), std::string::npos) << missing.err;
  // A value in a key that is gone is a failure with status 1, while deleting a whole hive is
  // refused as wrong usage with status 2.
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\Gone", "a"}).exitCode, 1);
  EXPECT_EQ(Reg({"delete", "HKCU"}).exitCode, 2);
}

TEST_F(RegCommand, RegistryOptionChoosesTheFile) {
  const std::string other = (machine.root() / "other.db").string();
  ASSERT_EQ(Reg({"set", "--registry", other, "HKCU\\Software\\Elsewhere", "v", "REG_SZ", "1"}).exitCode, 0);
  // The option is accepted both as two words, as in the set above, and joined with an equals sign.
  EXPECT_NE(Reg({"export", "--registry=" + other, "HKCU\\Software"}).out.find("Elsewhere"), std::string::npos);
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Elsewhere"}).exitCode, 1);
}

TEST_F(RegCommand, DatabaseFailuresAreReportedWithTheFile) {
  // The 8192 letters replace the registry file with something that is no database, before any
  // command has opened it.
  std::ofstream(machine.registry(), std::ios::binary) << std::string(8192, 'x');
  const ProgramResult corrupt = Reg({"export"});
  EXPECT_EQ(corrupt.exitCode, 1);
  // Not even the header line may be printed when the database cannot be read.
  EXPECT_EQ(corrupt.out, "");
  EXPECT_NE(corrupt.err.find("damaged"), std::string::npos) << corrupt.err;
  EXPECT_NE(corrupt.err.find(machine.registry().string()), std::string::npos) << corrupt.err;
  const ProgramResult write = Reg({"set", "HKCU\\Software", "v", "REG_SZ", "x"});
  EXPECT_EQ(write.exitCode, 1);
  // 1015 is the Windows error ERROR_REGISTRY_CORRUPT.
  EXPECT_NE(write.err.find("error 1015"), std::string::npos) << write.err;

  const std::string missing = (machine.root() / "no" / "such" / "registry.db").string();
  const ProgramResult unreachable = Reg({"export", "--registry", missing});
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_NE(unreachable.err.find("folder does not exist"), std::string::npos) << unreachable.err;
}

struct BadArguments {
  // This text becomes the last part of the test's name, so it has to be unique and made of letters
  // and digits only.
  const char* what;
  std::vector<std::string> arguments;
};

class RegCommandUsage : public ::testing::TestWithParam<BadArguments> {};

TEST_P(RegCommandUsage, IsRefusedWithUsageAndWritesNothing) {
  IsolatedMachine machine;
  const ProgramResult result = Reg(GetParam().arguments);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("usage: ombrix reg"), std::string::npos);
  // On a fresh machine the key does not exist, so status 1 from this export shows that the refused
  // command created nothing.
  EXPECT_EQ(Reg({"export", "HKCU\\Software"}).exitCode, 1);
}

// Among the limits tried, 0x100000000 is one above the largest DWORD, and abc has three hex
// digits, which cannot be paired into bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegCommandUsage,
    ::testing::Values(BadArguments{"NoAction", {}}, BadArguments{"UnknownAction", {"list"}},
                      BadArguments{"UnknownHive", {"set", "HKEY_USERS\\Software", "v", "REG_SZ", "x"}},
                      BadArguments{"UnknownType", {"set", "HKCU\\Software", "v", "REG_TEXT", "x"}},
                      BadArguments{"NegativeDword", {"set", "HKCU\\Software", "v", "REG_DWORD", "-1"}},
                      BadArguments{"LargeDword", {"set", "HKCU\\Software", "v", "REG_DWORD", "0x100000000"}},
                      BadArguments{"OddHex", {"set", "HKCU\\Software", "v", "REG_BINARY", "abc"}},
                      BadArguments{"MissingData", {"set", "HKCU\\Software", "v", "REG_SZ"}},
                      BadArguments{"MissingFile", {"export", "--registry"}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ombrix::test
