// The rows and columns a frameset's attributes make of its box.
#include <gtest/gtest.h>

#include <vector>

#include "host/render/frameset_box.h"

namespace ombrix::test {
namespace {

TEST(FramesetTracksTest, PixelsPercentagesAndSharesFillTheTotal) {
  struct Case {
    const char* list;
    int total;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {"", 300, {300}},
      {"*", 300, {300}},
      {"50%,50%", 301, {150, 151}},
      {"100,*", 300, {100, 200}},
      {"100, 2*, *", 400, {100, 200, 100}},
      {"30%,*,60", 200, {60, 80, 60}},
      {"200,200", 300, {150, 150}},     // more than fits: scaled down
      {"100,50", 300, {100, 200}},      // less: the last track takes the rest
      {"0*,*", 100, {0, 100}},
      {"junk,*", 100, {1, 99}},         // an unreadable size counts as one pixel
  };
  for (const Case& c : cases) EXPECT_EQ(host::render::TrackSizes(c.list, c.total), c.sizes) << c.list << " of " << c.total;
}

}  // namespace
}  // namespace ombrix::test
