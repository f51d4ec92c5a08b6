// Builds BMP data in memory for the tests: a colour table and rows in the requested depth.
#pragma once

#include <cstdint>
#include <vector>

namespace ombrix::test {

// Width and height are positive; topDown alone turns the stored height negative. The palette is
// written whole, whatever the depth, and its size becomes the header's colour count.
struct BmpSpec {
  int width = 1;
  int height = 1;
  int bitsPerPixel = 24;
  bool topDown = false;
  bool fileHeader = true;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
};

// pixel(x, y) answers the value to store at the top-down position (x, y): a palette index for
// depths up to 8, else 0x00RRGGBB.
template <typename Pixel>
std::vector<std::uint8_t> BuildBmp(const BmpSpec& spec, Pixel pixel) {
  std::vector<std::uint8_t> out;
  auto u16 = [&](std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Rows are padded to a multiple of four bytes: 7 pixels of 24 bits are 168 bits, (168 + 31) / 32
  // = 6 words, so 24 bytes for 21 of pixels.
  const int stride = ((spec.width * spec.bitsPerPixel + 31) / 32) * 4;
  const std::uint32_t paletteBytes = static_cast<std::uint32_t>(spec.palette.size() * 4);
  const std::uint32_t offset = (spec.fileHeader ? 14 : 0) + 40 + paletteBytes;
  if (spec.fileHeader) {
    u16(0x4D42);
    u32(offset + stride * spec.height);
    u32(0);
    u32(offset);
  }
  u32(40);
  u32(static_cast<std::uint32_t>(spec.width));
  // A negative height marks rows stored top first; the cast keeps its two's complement bits, so -3
  // is written as 0xFFFFFFFD.
  u32(static_cast<std::uint32_t>(spec.topDown ? -spec.height : spec.height));
  u16(1);
  u16(static_cast<std::uint32_t>(spec.bitsPerPixel));
  u32(0);
  u32(static_cast<std::uint32_t>(stride * spec.height));
  u32(2835);
  u32(2835);
  u32(static_cast<std::uint32_t>(spec.palette.size()));
  u32(0);
  for (std::uint32_t c : spec.palette) u32(c);
  for (int row = 0; row < spec.height; ++row) {
    // The storage order differs, the position asked of pixel does not: bottom-up with height 3,
    // stored row 0 asks for y = 2.
    const int y = spec.topDown ? row : spec.height - 1 - row;
    std::vector<std::uint8_t> line(stride, 0);
    for (int x = 0; x < spec.width; ++x) {
      const std::uint32_t v = pixel(x, y);
      switch (spec.bitsPerPixel) {
        // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6.
        case 1: line[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: line[x / 2] |= static_cast<std::uint8_t>((v & 0xF) << (x % 2 ? 0 : 4)); break;
        case 8: line[x] = static_cast<std::uint8_t>(v); break;
        // At 32 bits the fourth byte keeps the zero that line was filled with.
        default: {
          const int bytes = spec.bitsPerPixel / 8;
          line[x * bytes] = v & 0xFF;
          line[x * bytes + 1] = (v >> 8) & 0xFF;
          line[x * bytes + 2] = (v >> 16) & 0xFF;
        }
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

}  // namespace ombrix::test
