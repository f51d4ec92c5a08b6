// Pictures of each format decoded by its library: the same four quadrants (red, green, blue,
// and a transparent corner where the format has transparency) from PNG, interlaced GIF and
// JPEG files, and data that must be refused: damaged, of no known format, or a GIF claiming
// more pixels than may be allocated (before they are).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/render/decoded_image.h"

namespace ombrix::test {
namespace {

using host::render::DecodeImage;
using host::render::DecodedImage;

std::string ReadPicture(const std::string& name) {
  std::ifstream in(std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages/images" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t PixelAt(const DecodedImage& image, int x, int y) { return image.pixels[static_cast<std::size_t>(y) * image.width + x]; }

// Channels within `tolerance` of the expected 0xAARRGGBB.
bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

struct QuadrantPicture {
  const char* file;
  int size;
  std::uint32_t lastQuadrant;  // bottom right
  int tolerance;               // JPEG is lossy
  bool opaque;
};

class QuadrantDecodingTest : public ::testing::TestWithParam<QuadrantPicture> {};

TEST_P(QuadrantDecodingTest, GivesTheQuadrantsAtTheirSize) {
  const QuadrantPicture& picture = GetParam();
  const auto image = DecodeImage(ReadPicture(picture.file));
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, picture.size);
  ASSERT_EQ(image->height, picture.size);
  EXPECT_EQ(image->opaque, picture.opaque);
  const int quarter = picture.size / 4, threeQuarters = picture.size * 3 / 4;
  struct Probe {
    int x, y;
    std::uint32_t expected;
  };
  const Probe probes[] = {{quarter, quarter, 0xFFFF0000},
                          {threeQuarters, quarter, 0xFF00FF00},
                          {quarter, threeQuarters, 0xFF0000FF},
                          {threeQuarters, threeQuarters, picture.lastQuadrant}};
  for (const Probe& probe : probes) {
    const std::uint32_t pixel = PixelAt(*image, probe.x, probe.y);
    EXPECT_TRUE(Near(pixel, probe.expected, picture.tolerance) || (probe.expected >> 24 == 0 && pixel >> 24 == 0))
        << std::hex << pixel << " at " << std::dec << probe.x << "," << probe.y;
  }
}

const QuadrantPicture kQuadrants[] = {
    {"quad.png", 8, 0x00000000, 0, false},
    {"quad.gif", 8, 0x00000000, 0, false},
    {"quad.jpg", 16, 0xFFFFFF00, 8, true},
};

INSTANTIATE_TEST_SUITE_P(Formats, QuadrantDecodingTest, ::testing::ValuesIn(kQuadrants));

TEST(ImageDecodingTest, RefusesDamagedUnknownAndOversizedData) {
  const std::string gif = ReadPicture("quad.gif");
  std::string hugeGif = gif;
  hugeGif.replace(6, 4, "\xff\xff\xff\xff", 4);  // logical screen 65535 x 65535
  std::string hugeGifFrame = gif;
  const std::size_t descriptor = hugeGifFrame.find(',');
  hugeGifFrame.replace(descriptor + 5, 4, "\xff\xff\xff\xff", 4);  // first frame 65535 x 65535
  struct Case {
    const char* what;
    std::string data;
  };
  const Case cases[] = {
      {"cut-off PNG", ReadPicture("broken.png")},
      {"cut-off JPEG", ReadPicture("quad.jpg").substr(0, 200)},
      {"cut-off GIF", gif.substr(0, 30)},
      {"text", "<html>not a picture</html>"},
      {"nothing", ""},
      {"GIF screen of 65535 x 65535 pixels", hugeGif},
      {"GIF frame of 65535 x 65535 pixels", hugeGifFrame},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeImage(c.data).has_value()) << c.what;
}

}  // namespace
}  // namespace ombrix::test
