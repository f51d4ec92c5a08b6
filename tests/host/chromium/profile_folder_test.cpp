// Profile folders go into the user's runtime folder when it is private to the user, and
// elsewhere otherwise; each is new and the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/chromium/profile_folder.h"
#include "tests/support/temp_directory.h"

namespace ombrix::host::chromium {
namespace {

struct Case {
  std::string name;
  mode_t mode;  // of the runtime folder; 0: there is none
  bool inside;  // the profile folder goes into it
};

TEST(ProfileFolder, GoesIntoTheRuntimeFolderOnlyWhenItIsTheUsersAlone) {
  const std::vector<Case> cases = {
      {"a private runtime folder", 0700, true},
      {"one that others may write to", 0777, false},
      {"one that does not exist", 0, false},
  };
  for (const Case& c : cases) {
    test::TempDirectory root;
    const std::filesystem::path runtime = root / "runtime";
    if (c.mode) {
      std::filesystem::create_directory(runtime);
      chmod(runtime.c_str(), c.mode);
    }
    test::ScopedEnvironment environment("XDG_RUNTIME_DIR", runtime.string());
    const auto first = NewProfileFolder();
    const auto second = NewProfileFolder();
    ASSERT_TRUE(first && second) << c.name;
    EXPECT_NE(*first, *second) << c.name;
    EXPECT_EQ(first->parent_path() == runtime, c.inside) << c.name << " " << *first;
    struct stat status {};
    ASSERT_EQ(stat(first->c_str(), &status), 0) << c.name;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << c.name;
    std::filesystem::remove_all(*first);
    std::filesystem::remove_all(*second);
  }
}

}  // namespace
}  // namespace ombrix::host::chromium
