// The built-in engine's document view: pages laid out and painted from their markup, probed
// at the places their style gives, and drawn again when scripts change them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "tests/support/host_fixture.h"
#include "tests/support/picture_data.h"

namespace ombrix::test {
namespace {

using namespace std::chrono_literals;

// The document view as the user sees it: a picture of it, read one pixel at a time.
class ViewPicture {
 public:
  explicit ViewPicture(HWND view) : m_bitmap(gdi::CaptureWindow(view)) {}
  ~ViewPicture() { DeleteObject(m_bitmap); }
  ViewPicture(const ViewPicture&) = delete;
  ViewPicture& operator=(const ViewPicture&) = delete;
  COLORREF at(int x, int y) const { return BitmapPixel(m_bitmap, x, y); }
  // Whether a pixel of the rectangle is dark (text drawn there).
  bool HasInk(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (GetRValue(at(x, y)) + GetGValue(at(x, y)) + GetBValue(at(x, y)) < 200) return true;
    return false;
  }

 private:
  HBITMAP m_bitmap;
};

// The first picture of the view for which `shown` holds, within the time limit (else the last).
std::unique_ptr<ViewPicture> PictureOnceShown(HWND view, const std::function<bool(const ViewPicture&)>& shown) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  auto picture = std::make_unique<ViewPicture>(view);
  while (!shown(*picture) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    picture = std::make_unique<ViewPicture>(view);
  }
  return picture;
}

class PageViewTest : public ::testing::Test {
 protected:
  HostFixture host;
};

TEST_F(PageViewTest, BlocksBordersBackgroundsAndTablesStandWhereTheirStyleSays) {
  auto window = host.Open(host.FileUrl("render_boxes.html"));
  const auto shown = PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(0, 0) != RGB(255, 255, 255); });
  const ViewPicture& picture = *shown;
  struct Probe {
    const char* what;
    int x, y;
    COLORREF expected;
  };
  const Probe probes[] = {
      {"first block's background", 50, 25, RGB(255, 0, 0)},
      {"beyond the first block's width", 150, 25, RGB(255, 255, 255)},
      {"second block's top border", 40, 52, RGB(0, 0, 255)},
      {"second block's left border", 2, 70, RGB(0, 0, 255)},
      {"second block's content", 45, 70, RGB(0, 255, 0)},
      {"second block's right border", 87, 70, RGB(0, 0, 255)},
      {"second block's bottom border", 45, 88, RGB(0, 0, 255)},
      {"beside the second block", 95, 70, RGB(255, 255, 255)},
      {"first table cell", 20, 100, RGB(255, 255, 0)},
      {"second table cell", 60, 100, RGB(0, 255, 255)},
  };
  for (const Probe& probe : probes) EXPECT_EQ(picture.at(probe.x, probe.y), probe.expected) << probe.what;
  EXPECT_TRUE(picture.HasInk(0, 110, 60, 136)) << "the paragraph's text";
  EXPECT_FALSE(picture.HasInk(100, 110, 300, 136)) << "nothing beside the short text";
  EXPECT_TRUE(picture.HasInk(20, 136, 40, 160)) << "the list item's marker";
}

TEST_F(PageViewTest, AScriptsChangeIsDrawn) {
  auto window = host.Open(host.FileUrl("render_changes.html"));
  const auto changed =
      PictureOnceShown(window->documentView(), [](const ViewPicture& p) { return p.at(30, 30) == RGB(0, 0, 255); });
  EXPECT_EQ(changed->at(30, 30), RGB(0, 0, 255)) << "the colour the timer's script gave the block";
}

}  // namespace
}  // namespace ombrix::test
