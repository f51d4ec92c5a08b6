/*
 * Checks the BMP decoder against pictures made in memory by BuildBmp, where the expected colours
 * are known. One picture goes through the depths, row orders and header forms; then single fields
 * are broken or the data is cut short, and the decoder must answer nothing. The last tests go on
 * to colour table mapping and to bitmap handles. Decoded pixels are compared as 0x00RRGGBB in
 * top-down rows.
 */
#include "platform/gdi/bmp_reader.h"

#include <gtest/gtest.h>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bitmap_loading.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "tests/platform/gdi/bmp_builder.h"

using ombrix::gdi::ColorTableMapping;
using ombrix::gdi::DecodeBmp;
using ombrix::test::BmpSpec;
using ombrix::test::BuildBmp;

namespace {

// A picture every depth can hold: column x has colour x % 4 of a four-colour table, and the
// top row is different from the bottom one, so row order shows.
const std::vector<std::uint32_t> kColors = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
// Row 0 is white throughout and entry 3 appears nowhere else; the other rows run 0, 1, 2, 0 and so
// on. A picture read upside down therefore fails at y = 0.
std::uint32_t Index(int x, int y) { return y == 0 ? 3 : static_cast<std::uint32_t>(x % 3); }

}  // namespace

// Width 7 leaves partly used bytes at 1 and 4 bits and needs row padding at 24 bits, so errors in
// bit order or stride show up as wrong pixels.
TEST(BmpReader, DecodesEveryDepthInBothRowOrders) {
  for (int depth : {1, 4, 8, 24, 32})
    for (bool topDown : {false, true})
      for (bool fileHeader : {false, true}) {
        BmpSpec spec{7, 3, depth, topDown, fileHeader, {}};
        if (depth <= 8) spec.palette = depth == 1 ? std::vector<std::uint32_t>{0x000000, 0xFFFFFF} : kColors;
        auto expected = [&](int x, int y) -> std::uint32_t {
          // A 1-bit table holds two colours only, so this depth gets its own picture: a white top
          // row and white odd columns below.
          if (depth == 1) return (y == 0 || x % 2) ? 0xFFFFFF : 0;
          return kColors[Index(x, y)];
        };
        auto data = BuildBmp(spec, [&](int x, int y) -> std::uint32_t {
          if (depth == 1) return expected(x, y) ? 1 : 0;
          return depth <= 8 ? Index(x, y) : kColors[Index(x, y)];
        });
        auto decoded = DecodeBmp(data);
        ASSERT_TRUE(decoded) << depth << topDown << fileHeader;
        EXPECT_EQ(decoded->width, 7);
        EXPECT_EQ(decoded->height, 3);
        EXPECT_EQ(decoded->bitsPerPixel, depth);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 7; ++x)
            ASSERT_EQ(decoded->pixels[y * 7 + x], expected(x, y)) << depth << " at " << x << "," << y;
      }
}

TEST(BmpReader, RefusesMalformedData) {
  const auto good = BuildBmp(BmpSpec{4, 4, 8, false, true, kColors}, [](int, int) { return 1u; });
  struct Case {
    const char* what;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"header size", 14, {3, 0, 0, 0}},
      {"zero width", 18, {0, 0, 0, 0}},
      {"huge width", 18, {0, 0, 0, 0x10}},
      {"negative width", 18, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"depth 7", 28, {7, 0}},
      {"run-length compression", 30, {1, 0, 0, 0}},
      {"colour table larger than 256", 46, {0, 2, 0, 0}},
      {"pixel data past the end", 10, {0xF0, 0xFF, 0, 0}},
  };
  // The untouched data must decode first; otherwise the refusals below could come from something
  // other than the changed field.
  ASSERT_TRUE(DecodeBmp(good));
  for (const auto& c : cases) {
    auto bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.offset));
    EXPECT_FALSE(DecodeBmp(bad)) << c.what;
  }
  // good has 70 bytes of headers and table plus 16 of pixels, 86 in all, so the cut at 100 is
  // lowered to 85: just the last byte is missing.
  for (std::size_t cut : {0u, 10u, 20u, 53u, 100u}) {
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(std::min(cut, good.size() - 1)));
    EXPECT_FALSE(DecodeBmp(truncated)) << cut;
  }
}

TEST(BmpReader, MapsTheColourTableAsAsked) {
  // Index 0 (the first pixel) is magenta; the greys are 128, 192 and 223.
  const std::vector<std::uint32_t> palette = {0xFF00FF, 0x808080, 0xC0C0C0, 0xDFDFDF};
  auto data = BuildBmp(BmpSpec{4, 1, 8, false, false, palette}, [](int x, int) { return static_cast<std::uint32_t>(x); });
  // COLORREF is 0x00BBGGRR, so red and blue change places: RGB(212, 208, 200) becomes 0xD4D0C8.
  auto pixel = [](COLORREF c) { return static_cast<std::uint32_t>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); };
  auto plain = DecodeBmp(data);
  EXPECT_EQ(plain->pixels, palette);
  auto mapped = DecodeBmp(data, ColorTableMapping{true, false});
  EXPECT_EQ(mapped->pixels[0], 0xFF00FFu);
  EXPECT_EQ(mapped->pixels[1], pixel(GetSysColor(COLOR_3DSHADOW)));
  EXPECT_EQ(mapped->pixels[2], pixel(GetSysColor(COLOR_3DFACE)));
  EXPECT_EQ(mapped->pixels[3], pixel(GetSysColor(COLOR_3DLIGHT)));
  // The colour of the first pixel picks the table entry to replace, here magenta at index 0; the
  // grey at index 1 stays because the first flag is off.
  auto transparent = DecodeBmp(data, ColorTableMapping{false, true});
  EXPECT_EQ(transparent->pixels[0], pixel(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(transparent->pixels[1], 0x808080u);
  auto both = DecodeBmp(data, ColorTableMapping{true, true});
  EXPECT_EQ(both->pixels[0], pixel(GetSysColor(COLOR_3DFACE))) << "with both, the face colour is the transparent one";
  auto deep = BuildBmp(BmpSpec{1, 1, 24, false, false, {}}, [](int, int) { return 0x808080u; });
  EXPECT_EQ(DecodeBmp(deep, ColorTableMapping{true, true})->pixels[0], 0x808080u) << "no colour table, nothing mapped";
}

TEST(BmpBitmaps, BecomeBitmapsOfTheirSize) {
  auto data = BuildBmp(BmpSpec{31, 14, 24, false, false, {}}, [](int x, int) { return x < 16 ? 0xFF0000u : 0x0000FFu; });
  HBITMAP bitmap = ombrix::gdi::CreateBitmapFromBmp(data, 0);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info;
  GetObjectW(bitmap, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 31);
  EXPECT_EQ(info.bmHeight, 14);
  EXPECT_EQ(info.bmBitsPixel, 32) << "device-dependent, the screen's depth";
  DeleteObject(bitmap);
  HBITMAP section = ombrix::gdi::CreateBitmapFromBmp(data, LR_CREATEDIBSECTION);
  DIBSECTION dib;
  ASSERT_EQ(GetObjectW(section, sizeof(dib), &dib), static_cast<int>(sizeof(DIBSECTION)));
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 24);
  ASSERT_NE(dib.dsBm.bmBits, nullptr);
  const auto* bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
  // 24-bit pixels lie in memory as blue, green, red, so byte 2 is the red one. The rows are alike,
  // so it does not matter which of them is stored first.
  EXPECT_EQ(bits[2], 0xFF) << "red in the first pixel's bytes";
  DeleteObject(section);
  EXPECT_EQ(ombrix::gdi::CreateBitmapFromBmp(std::span<const std::uint8_t>(), 0), nullptr);
}
