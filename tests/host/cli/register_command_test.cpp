/*
 * Drives the register and unregister commands with a small COM server library and checks what they
 * print, which status they return and what they leave in the registry. The results are read back
 * with the program's own reg export, run as another process on the same isolated machine, so only
 * what reached the registry file counts. Failures are provoked with a missing library, a library
 * without the needed entry point, a damaged registry file and an unknown option.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/program_run.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {
namespace {

const std::string kServer = OMBRIX_BINARY_DIR "/lib/libombrix_test_com_server.so";
// The key is spelled with the full hive name because the tests also compare it with exported text.
const std::string kClassKey = "HKEY_CLASSES_ROOT\\CLSID\\{0B8E7C1D-2F3A-4B5C-8D9E-1A2B3C4D5E6F}";

ProgramResult Ombrix(const std::vector<std::string>& arguments) {
  return RunProgram(OMBRIX_BINARY_DIR "/bin/ombrix", arguments);
}

class RegisterCommand : public ::testing::Test {
 protected:
  IsolatedMachine machine;
};

TEST_F(RegisterCommand, RegistersAndUnregistersAModulePrintingWhatItDid) {
  const ProgramResult registered = Ombrix({"register", kServer});
  ASSERT_EQ(registered.exitCode, 0) << registered.err;
  // A line with a plus sign reports a key that was written; unregistering reports a removed one
  // with a minus sign.
  EXPECT_NE(registered.out.find("+ [" + kClassKey + "\\InprocServer32]"), std::string::npos) << registered.out;
  EXPECT_NE(registered.out.find("DllRegisterServer of " + kServer + " succeeded"), std::string::npos);
  EXPECT_EQ(Ombrix({"reg", "export", kClassKey}).out,
            "Windows Registry Editor Version 5.00\n\n[" + kClassKey + "]\n@=\"TestValue Class\"\n\n[" + kClassKey +
                "\\InprocServer32]\n@=\"" + kServer + "\"\n\"ThreadingModel\"=\"Apartment\"\n\n");

  const ProgramResult unregistered = Ombrix({"unregister", kServer});
  ASSERT_EQ(unregistered.exitCode, 0) << unregistered.err;
  EXPECT_NE(unregistered.out.find("- [" + kClassKey + "]"), std::string::npos) << unregistered.out;
  // Unregistering takes away the class's key but leaves the CLSID key above it, now empty.
  EXPECT_EQ(Ombrix({"reg", "export", "HKCR"}).out,
            "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT]\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n");
}

TEST_F(RegisterCommand, UsesTheRegistryFileGiven) {
  const std::string other = (machine.root() / "other.db").string();
  ASSERT_EQ(Ombrix({"register", "--registry", other, kServer}).exitCode, 0);
  // The machine's own registry must not have received the class; the next line finds it in the
  // file that was named.
  EXPECT_EQ(Ombrix({"reg", "export", kClassKey}).exitCode, 1);
  EXPECT_EQ(Ombrix({"reg", "export", "--registry", other, kClassKey}).exitCode, 0);
}

TEST_F(RegisterCommand, FailuresExitNonZeroWithTheReason) {
  const ProgramResult missing = Ombrix({"register", "/nonexistent/libnothing.so"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot load /nonexistent/libnothing.so"), std::string::npos) << missing.err;

  // This library can be loaded, so the command gets past loading and fails only when it looks for
  // the entry point.
  const ProgramResult noEntry = Ombrix({"unregister", OMBRIX_BINARY_DIR "/lib/libombrix_test_accepting.so"});
  EXPECT_EQ(noEntry.exitCode, 1);
  EXPECT_NE(noEntry.err.find("has no DllUnregisterServer"), std::string::npos) << noEntry.err;

  // The file is spoiled only after the earlier failures have been checked, so those meet an intact
  // registry.
  std::ofstream(machine.registry(), std::ios::binary) << std::string(6000, '#');
  const ProgramResult damaged = Ombrix({"register", kServer});
  EXPECT_EQ(damaged.exitCode, 1);
  // 0x800703F7 is a Windows error wrapped as an HRESULT: the low part 0x3F7 is 1015, the number
  // the output line below gives in decimal.
  EXPECT_NE(damaged.err.find("DllRegisterServer of " + kServer + " failed with 0x800703F7"), std::string::npos)
      << damaged.err;
  EXPECT_NE(damaged.out.find("error: the registry cannot be written (registry error 1015)"), std::string::npos)
      << damaged.out;

  EXPECT_EQ(Ombrix({"register", "--unknown"}).exitCode, 2);
}

TEST_F(RegisterCommand, TheAddOnModuleBesideTheProgramIsTheDefault) {
  const ProgramResult result = Ombrix({"register"});
  const std::string module = OMBRIX_BINARY_DIR "/lib/libombrix.so";
  // The exit status is not checked, and the path may appear in either stream, so the test pins
  // only which module was chosen.
  EXPECT_NE((result.out + result.err).find(module), std::string::npos) << result.out << result.err;
}

}  // namespace
}  // namespace ombrix::test
