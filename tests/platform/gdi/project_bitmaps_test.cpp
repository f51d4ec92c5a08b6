// The bitmaps in res/ have the sizes and depths the add-on's code relies on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/bmp_reader.h"

namespace {

// Reads the whole file in binary mode, so no byte is translated on the way. A file that cannot be
// opened gives an empty vector rather than an error; the decoder refuses empty data, so the
// caller's ASSERT_TRUE reports it.
std::vector<std::uint8_t> ReadFile(const std::string& name) {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/addon/res/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ProjectBitmaps, HaveTheirSizesAndDepths) {
  struct Case {
    const char* file;
    int width, height, bits;
  };
  // Width, height and bits per pixel as stored in the file. An image saved in another size or
  // depth fails here under its file name.
  const Case cases[] = {
      {"logo.bmp", 265, 50, 24},          {"product_normal.bmp", 64, 16, 24}, {"product_hot.bmp", 64, 16, 24},
      {"product_disabled.bmp", 64, 16, 24}, {"toolbar_normal.bmp", 194, 16, 24}, {"toolbar_hot.bmp", 194, 16, 24},
      {"toolbar_disabled.bmp", 194, 16, 24}, {"prompt_arrow.bmp", 16, 16, 24},  {"close_button.bmp", 42, 14, 24},
      {"error_tree.bmp", 48, 16, 24},     {"separator.bmp", 1380, 1, 8},      {"level_warn.bmp", 31, 14, 24},
      {"level_error.bmp", 31, 14, 24},    {"level_info.bmp", 31, 14, 24},     {"level_log.bmp", 31, 14, 24},
      {"level_debug.bmp", 31, 14, 24},    {"level_timer.bmp", 31, 14, 24},    {"level_count.bmp", 31, 14, 24},
      {"level_markup.bmp", 31, 14, 24},   {"level_assert.bmp", 31, 14, 24},   {"more_tools.bmp", 767, 378, 24},
      {"status_fine.bmp", 40, 39, 24},    {"status_partial.bmp", 40, 39, 24}, {"status_failed.bmp", 40, 39, 24},
  };
  for (const Case& c : cases) {
    auto decoded = ombrix::gdi::DecodeBmp(ReadFile(c.file));
    // This ends the test at the first file that does not decode, since decoded is read below; a
    // wrong size only records a failure and the loop goes on.
    ASSERT_TRUE(decoded) << c.file;
    EXPECT_EQ(decoded->width, c.width) << c.file;
    EXPECT_EQ(decoded->height, c.height) << c.file;
    EXPECT_EQ(decoded->bitsPerPixel, c.bits) << c.file;
  }
}

TEST(ProjectBitmaps, SeparatorIsOneGreyAndImagesUseWhiteAsTransparent) {
  auto separator = ombrix::gdi::DecodeBmp(ReadFile("separator.bmp"));
  ASSERT_TRUE(separator);
  for (std::uint32_t p : separator->pixels) ASSERT_EQ(p, 0xDDDDDDu);
  auto strip = ombrix::gdi::DecodeBmp(ReadFile("toolbar_normal.bmp"));
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->pixels[0], 0xFFFFFFu) << "the corner of the first image is transparent";
  // Pixels run row by row from the top, so index 192 is column 192 of row 0. Twelve images of 16
  // take columns 0 to 191 of the 194, leaving 192 and 193.
  EXPECT_EQ(strip->pixels[192], 0xFFFFFFu) << "the two columns past the twelfth image are empty";
}
