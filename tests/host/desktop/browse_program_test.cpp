// The desktop program as a person uses it: started as `make run` starts it on a private X
// server, driven with real X input, looked at on the X screen.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>

#include "tests/support/child_process.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_directory.h"
#include "tests/support/virtual_screen.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kShowLimit = 20s;

std::string PagePath(const std::string& name) { return std::string(OMBRIX_SOURCE_DIR) + "/tests/pages/" + name; }

class BrowseProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(screen.ok()) << "Xvfb could not be started"; }
  void TearDown() override {
    if (program > 0 && WaitForChild(program, 1s) == -1) ADD_FAILURE() << "the program was still running";
  }

  void Start(const std::vector<std::string>& arguments) {
    program = screen.Start(BuiltFile("bin/ombrix"), arguments, machine.root() / "out.txt");
    ASSERT_GT(program, 0);
  }
  ScreenRect Frame(const std::string& title) {
    auto place = screen.WaitForWindow(title, kShowLimit);
    EXPECT_TRUE(place) << "no window titled " << title;
    return place.value_or(ScreenRect{});
  }
  int Ended() {
    const int status = WaitForChild(program, 20s);
    program = 0;
    return status;
  }
  void Keep(const ScreenImage& image, const std::string& name) {
    image.SavePng(std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts" / name);
  }

  IsolatedMachine machine;
  VirtualScreen screen;
  pid_t program = 0;
};

TEST_F(BrowseProgram, ShowsTheFrameAndEndsWithStatusZeroWhenClosed) {
  Start({PagePath("simple.html")});
  const ScreenRect frame = Frame("Ombrix");
  EXPECT_EQ(frame.width, 1024);
  EXPECT_EQ(frame.height, 768);
  EXPECT_TRUE(screen.WaitForScreen([&](const ScreenImage& image) { return image.at(frame.x + 500, frame.y + 300) != 0; }, kShowLimit))
      << "the frame's pixels are shown";
  Keep(screen.Capture(), "browse_frame.png");
  ASSERT_TRUE(screen.CloseWindow("Ombrix"));
  EXPECT_EQ(Ended(), 0);
}

}  // namespace
}  // namespace ombrix::test
