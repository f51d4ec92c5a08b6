// The document view of the desktop program scrolled as a person scrolls a tall page: the wheel,
// the keys and the scroll bar's arrows, track and thumb, with real X input on a private X
// server. The page is two hundred blocks ten pixels high, block i of colour (i, 0, 200), so
// the block at the view's top edge tells how far the page is scrolled.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/child_process.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_directory.h"
#include "tests/support/virtual_screen.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 20s;
constexpr int kPageHeight = 2000;
constexpr int kLine = 40;      // the view's step for a wheel notch, an arrow key or an arrow button
constexpr int kBarWidth = 17;  // the platform's scroll bar

bool IsBlock(std::uint32_t pixel) { return ((pixel >> 8) & 0xFF) == 0 && (pixel & 0xFF) == 200; }

class PageScrolling : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.ok()) << "Xvfb could not be started";
    program = screen.Start(BuiltFile("bin/ombrix"), {std::string(OMBRIX_SOURCE_DIR) + "/tests/pages/render_tall.html"},
                           machine.root() / "out.txt",
                           {"LSAN_OPTIONS=suppressions=" + std::string(OMBRIX_SOURCE_DIR) + "/tests/lsan.supp"});
    ASSERT_GT(program, 0);
    const auto place = screen.WaitForWindow("Tall - Ombrix", kLimit);
    ASSERT_TRUE(place) << "the window is shown";
    frame = *place;
    ASSERT_TRUE(FindView()) << "the page is drawn";
  }
  void TearDown() override {
    if (program <= 0) return;
    screen.CloseWindow("Tall - Ombrix");
    EXPECT_EQ(WaitForChild(program, kLimit), 0);
  }

  // The view's top edge and height: the column of blocks down the frame's left side, once it
  // stays where it is (the add-on's bar slides in above the page).
  bool FindView() {
    int lastTop = -1, lastHeight = -1;
    return screen.WaitForScreen(
        [&](const ScreenImage& image) {
          int top = -1, bottom = -1;
          for (int y = frame.y; y < frame.y + frame.height; ++y) {
            if (!IsBlock(image.at(frame.x + 5, y))) continue;
            if (top < 0) top = y;
            bottom = y + 1;
          }
          const bool steady = top >= 0 && top == lastTop && bottom - top == lastHeight && ((image.at(frame.x + 5, top) >> 16) == 0);
          lastTop = top;
          lastHeight = bottom - top;
          viewTop = top;
          viewHeight = bottom - top;
          return steady;
        },
        kLimit);
  }

  int BlockAtTop(const ScreenImage& image) const {
    const std::uint32_t pixel = image.at(frame.x + 5, viewTop);
    return IsBlock(pixel) ? static_cast<int>(pixel >> 16) : -1;
  }
  // Whether the view comes to show the page scrolled by `top` pixels.
  bool ScrolledTo(int top) {
    return screen.WaitForScreen([&](const ScreenImage& image) { return BlockAtTop(image) == top / 10; }, kLimit);
  }
  int BarX() const { return frame.x + frame.width - kBarWidth / 2; }

  IsolatedMachine machine;
  VirtualScreen screen;
  pid_t program = 0;
  ScreenRect frame;
  int viewTop = 0, viewHeight = 0;
};

TEST_F(PageScrolling, TheWheelTheKeysAndTheScrollBarMoveThePage) {
  const int last = kPageHeight - viewHeight;
  const int pageX = frame.x + 100, pageY = viewTop + 100;
  const int thumbTop = viewTop + kBarWidth;  // below the up arrow while the page is at its top
  struct Step {
    const char* what;
    std::function<void()> act;
    int top;  // the page's scroll position afterwards
  };
  const Step steps[] = {
      {"wheel one notch down", [&] { screen.Click(pageX, pageY, 5); }, kLine},
      {"wheel one notch up", [&] { screen.Click(pageX, pageY, 4); }, 0},
      {"a click into the page, then arrow down", [&] { screen.Click(pageX, pageY); screen.PressKey("Down"); }, kLine},
      {"page down", [&] { screen.PressKey("Next"); }, kLine + viewHeight - kLine},
      {"end", [&] { screen.PressKey("End"); }, last},
      {"home", [&] { screen.PressKey("Home"); }, 0},
      {"the bar's down arrow", [&] { screen.Click(BarX(), viewTop + viewHeight - kBarWidth / 2); }, kLine},
      {"the bar's up arrow", [&] { screen.Click(BarX(), viewTop + kBarWidth / 2); }, 0},
      {"the track near its bottom", [&] { screen.Click(BarX(), viewTop + viewHeight - kBarWidth - 3); }, viewHeight - kLine},
      {"home again", [&] { screen.PressKey("Home"); }, 0},
      {"the thumb dragged past the bottom", [&] { screen.Drag(BarX(), thumbTop + 4, BarX(), viewTop + viewHeight + 60); }, last},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(ScrolledTo(step.top)) << step.what << ": block " << BlockAtTop(screen.Capture()) << " at the top";
  }
  screen.Capture().SavePng(std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts" / "page_scrolled.png");
}

}  // namespace
}  // namespace ombrix::test
