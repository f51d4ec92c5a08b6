// Decoding of BMP data, either a whole file ("BM" header) or a packed device-independent
// bitmap as a BITMAP resource holds it: 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed
// or with bit fields, top-down or bottom-up. Malformed or oversized input is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ombrix::gdi {

struct ColorTableMapping {
  bool map3dColors = false;  // greys 128, 192, 223 of the colour table to the 3D colours
  bool transparent = false;  // the colour-table entry of the first pixel to the window colour
};

struct DecodedBmp {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down rows
};

std::optional<DecodedBmp> DecodeBmp(std::span<const std::uint8_t> data, const ColorTableMapping& mapping = {});

}  // namespace ombrix::gdi
