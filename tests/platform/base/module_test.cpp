/*
 * Tests loading, looking up and freeing modules, both shared libraries on disk and modules
 * registered in the process. The fixture names a log file through an environment variable, and the
 * log's text shows when a library's entry ran and for what reason. Loads and frees have to balance
 * within a test, because a library left loaded would not run its entry at the next load in the
 * same process. Failures are read from the last error right after the failing call.
 */
#include "platform/base/module.h"

#include <gtest/gtest.h>

#include "platform/base/built_in_module.h"
#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"
#include "tests/platform/base/file_test_support.h"
#include "tests/support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Names a library in the build tree: "accepting" gives lib/libombrix_test_accepting.so below
// OMBRIX_BINARY_DIR.
fs::path TestModule(const std::string& variant) {
  return fs::path(OMBRIX_BINARY_DIR) / "lib" / ("libombrix_test_" + variant + ".so");
}

std::u16string Wide(const fs::path& path) { return ombrix::Utf8ToWide(path.string()); }

// The members depend on their order of declaration: the directory comes first, then the log path
// inside it, then the variable that carries this path. Moving one ahead of what it uses would read
// an object not yet built.
class ModuleTest : public ::testing::Test {
 protected:
  // Reads the file anew at each call. A log that was never created reads as an empty string, which
  // the tests use to show that no entry ran.
  std::string Log() const { return ombrix::test::ReadAll(m_log); }

  ombrix::test::TempDirectory m_directory;
  fs::path m_log = m_directory / "entry.log";
  ombrix::test::ScopedEnvironment m_logVariable{"OMBRIX_TEST_MODULE_LOG", m_log.string()};
};

using AnswerFunction = int (*)();

TEST_F(ModuleTest, EntryRunsAtFirstLoadAndLastFree) {
  const std::u16string path = Wide(TestModule("accepting"));
  HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_NE(first, nullptr) << GetLastError();
  EXPECT_EQ(Log(), "instance\nattach\n");
  // A second load gives the same handle and only raises the count, so neither it nor the free that
  // follows adds to the log.
  HMODULE second = LoadLibraryW(path.c_str());
  EXPECT_EQ(second, first);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(Log(), "instance\nattach\n");

  auto answer = reinterpret_cast<AnswerFunction>(GetProcAddress(first, "TestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(first, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // This free takes the count to zero, and only now is the entry called with detach.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Log(), "instance\nattach\ninstance\ndetach\n");
}

TEST_F(ModuleTest, HandleCountsFollowGetModuleHandleEx) {
  const std::u16string path = Wide(TestModule("accepting"));
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  HMODULE raised = nullptr;
  // With flags of 0 the lookup raises the count just as a load does, so two frees are needed
  // before detach appears.
  ASSERT_TRUE(GetModuleHandleExW(0, path.c_str(), &raised));
  EXPECT_EQ(raised, module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Log(), "instance\nattach\n") << "still held by the raised count";
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Log(), "instance\nattach\ninstance\ndetach\n");
  SetLastError(0);
  // Pinning a module and leaving its count unchanged contradict each other, so the combination is
  // refused.
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, nullptr,
                                  &raised));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ModuleTest, RefusingEntryFailsTheLoad) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(Wide(TestModule("refusing")).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // The failed load itself runs detach after the refused attach; the caller gets no handle and has
  // nothing to free.
  EXPECT_EQ(Log(), "instance\nattach\ninstance\ndetach\n");
}

// On Linux, dlsym on a library handle also searches the library's dependencies. A symbol found
// that way must count neither as the module's entry nor as its export, so the log stays empty and
// the dependency's function is not found.
TEST_F(ModuleTest, EntryOfADependencyIsNotTheModulesOwn) {
  HMODULE dependent = LoadLibraryW(Wide(TestModule("dependent")).c_str());
  ASSERT_NE(dependent, nullptr);
  EXPECT_EQ(Log(), "");
  EXPECT_NE(GetProcAddress(dependent, "DependentAnswer"), nullptr);
  EXPECT_EQ(GetProcAddress(dependent, "TestModuleAnswer"), nullptr) << "an export of the dependency";
  EXPECT_TRUE(FreeLibrary(dependent));
  EXPECT_EQ(Log(), "");
}

TEST_F(ModuleTest, WindowsPathsLoadToo) {
  ombrix::test::IsolatedMachine machine;
  fs::copy_file(TestModule("accepting"), machine.driveC() / "Addon.so");
  // The drive letter leads to the directory behind driveC(), and ADDON.SO matches Addon.so despite
  // the case. The module then reports its canonical host path, not the Windows path it was loaded
  // by.
  HMODULE module = LoadLibraryW(u"C:\\ADDON.SO");
  ASSERT_NE(module, nullptr) << GetLastError();
  WCHAR name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(module, name, MAX_PATH), 0u);
  EXPECT_EQ(std::u16string(name), Wide(fs::canonical(machine.driveC() / "Addon.so")));
  EXPECT_EQ(GetModuleHandleW(u"addon.so"), module);
  FreeLibrary(module);
}

TEST_F(ModuleTest, MissingAndBrokenFilesFail) {
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(Wide(m_directory / "absent.so").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A file that exists but cannot be loaded must give another error than a missing one.
  ombrix::test::WriteAll(m_directory / "broken.so", "not a library");
  EXPECT_EQ(LoadLibraryW(Wide(m_directory / "broken.so").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(LoadLibraryW(u"RICHED20.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// A handle opened as data runs no entry and offers no exports. One load allows one free, so the
// second is refused as an invalid handle.
TEST_F(ModuleTest, DataFileLoadRunsNothing) {
  HMODULE data = LoadLibraryExW(Wide(TestModule("accepting")).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr) << GetLastError();
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(GetProcAddress(data, "TestModuleAnswer"), nullptr);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_FALSE(FreeLibrary(data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Module, ExecutableAndAddressLookups) {
  WCHAR name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  ASSERT_GT(length, 0u);
  // The link /proc/self/exe gives the path of the running program without using the module
  // functions under test.
  EXPECT_EQ(std::u16string(name, length), Wide(fs::read_symlink("/proc/self/exe")));
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(Wide(fs::read_symlink("/proc/self/exe").filename()).c_str()));

  HMODULE fromAddress = nullptr;
  // With the address flag, the name argument is an address inside the wanted module, hence the
  // cast. The count is left unchanged, so no FreeLibrary is owed for fromAddress.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&LoadLibraryW), &fromAddress));
  EXPECT_EQ(fromAddress, GetModuleHandleW(u"LIBPLATFORM.SO"));
  ASSERT_GT(GetModuleFileNameW(fromAddress, name, MAX_PATH), 0u);
  EXPECT_EQ(fs::path(ombrix::WideToUtf8(name)).filename(), "libplatform.so");
}

TEST(Module, ShortBufferTruncatesTheName) {
  // Four units hold three characters and the terminator, yet the call returns 4, the buffer size.
  // A program under /usr would give "/us". The x filling shows that the terminator was really
  // written.
  WCHAR name[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetModuleFileNameW(nullptr, name, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(name[3], u'\0');
  EXPECT_EQ(std::u16string(name), u"/" + Wide(fs::read_symlink("/proc/self/exe")).substr(1, 2));
}

TEST(Module, ForeignHandlesAreRefused) {
  int local = 0;
  // The address of a local variable is a valid pointer but belongs to no loaded module.
  const auto foreign = reinterpret_cast<HMODULE>(&local);
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(foreign, name, MAX_PATH), 0u);
  EXPECT_EQ(GetProcAddress(foreign, "x"), nullptr);
  EXPECT_FALSE(FreeLibrary(foreign));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Serves as the export of the registered module; it writes through its argument so that the test
// can tell the call arrived here.
BOOL FakeProtectedMode(BOOL* answer) {
  *answer = TRUE;
  return TRUE;
}

TEST(BuiltInModule, IsFoundByNameWithItsExports) {
  HMODULE registered = ombrix::RegisterBuiltInModule(
      {u"ieframe.dll", {{"IEIsProtectedModeProcess", reinterpret_cast<FARPROC>(&FakeProtectedMode)}}, {}});
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"IEFRAME.DLL"), registered);
  // The module registered under a bare name is also found by a full Windows path and by a load as
  // data, each time with the same handle.
  EXPECT_EQ(LoadLibraryW(u"c:\\windows\\system32\\ieframe.dll"), registered);
  EXPECT_EQ(LoadLibraryExW(u"ieframe.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), registered);

  using Query = BOOL (*)(BOOL*);
  auto query = reinterpret_cast<Query>(GetProcAddress(registered, "IEIsProtectedModeProcess"));
  ASSERT_NE(query, nullptr);
  BOOL answer = FALSE;
  EXPECT_TRUE(query(&answer));
  EXPECT_TRUE(answer);
  EXPECT_EQ(GetProcAddress(registered, "Other"), nullptr);

  WCHAR name[MAX_PATH];
  // The name is reported as registered, without a directory: "ieframe.dll" has 11 characters.
  EXPECT_EQ(GetModuleFileNameW(registered, name, MAX_PATH), 11u);
  // These two frees match the two loads above. The module stays until UnregisterBuiltInModule,
  // after which the old handle no longer yields its export.
  EXPECT_TRUE(FreeLibrary(registered));
  EXPECT_TRUE(FreeLibrary(registered));
  EXPECT_EQ(GetModuleHandleW(u"ieframe.dll"), registered) << "registered modules stay";

  EXPECT_TRUE(ombrix::UnregisterBuiltInModule(u"ieframe.dll"));
  EXPECT_EQ(GetModuleHandleW(u"ieframe.dll"), nullptr);
  EXPECT_EQ(GetProcAddress(registered, "IEIsProtectedModeProcess"), nullptr);
}

}  // namespace
