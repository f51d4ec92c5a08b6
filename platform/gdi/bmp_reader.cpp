/*
 * Turns BMP bytes into rows of 0x00RRGGBB pixels, or returns nothing when the data breaks one of
 * its limits. DecodeBmp walks the data through Reader: headers, channel masks, colour table, then
 * pixels. Reader's accessors do no bounds checks, so each block is tested with has() before it is
 * read. Colour mapping edits the colour table before pixels are looked up, so images above 8 bits
 * per pixel pass through unmapped.
 */
#include "platform/gdi/bmp_reader.h"

#include <bit>

#include "platform/base/types.h"
#include "platform/gdi/system_colors.h"

namespace ombrix::gdi {

namespace {

constexpr std::int64_t kMaxSide = 16384;
// Caps the decoded buffer at 67,108,864 pixels, 256 MiB at four bytes each; two sides of 16384
// would pass the side limit but give four times that.
constexpr std::int64_t kMaxPixels = 1 << 26;
constexpr std::uint32_t kBitFields = 3;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : m_data(data) {}
  // Checking offset first keeps the subtraction from wrapping, and no sum is formed that a huge
  // offset from the file could overflow.
  bool has(std::size_t offset, std::size_t size) const { return offset <= m_data.size() && size <= m_data.size() - offset; }
  std::uint32_t u16(std::size_t at) const { return m_data[at] | (m_data[at + 1] << 8); }
  std::uint32_t u32(std::size_t at) const {
    return m_data[at] | (m_data[at + 1] << 8) | (m_data[at + 2] << 16) | (static_cast<std::uint32_t>(m_data[at + 3]) << 24);
  }
  std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }
  std::uint8_t byte(std::size_t at) const { return m_data[at]; }

 private:
  std::span<const std::uint8_t> m_data;
};

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  std::uint32_t extract(std::uint32_t value) const {
    if (!mask) return 0;
    std::uint32_t v = (value & mask) >> shift;
    // Scales a channel to 0..255: five bits holding 16 give 16 * 255 / 31 = 131, while a ten-bit
    // 1023 is shifted right by 2 to 255. A zero mask has already returned, which also avoids
    // dividing by zero.
    return bits >= 8 ? v >> (bits - 8) : (v * 255) / ((1u << bits) - 1);
  }
};

Channel MakeChannel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask) {
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
  }
  return c;
}

// Swaps red and blue, because COLORREF keeps red in the low byte: 0x0000FF becomes 0xFF0000.
std::uint32_t ToPixelValue(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

void ApplyMapping(std::vector<std::uint32_t>& palette, int firstIndex, const ColorTableMapping& mapping) {
  if (mapping.map3dColors) {
    for (auto& entry : palette) {
      if (entry == 0x808080) entry = ToPixelValue(GetSysColor(COLOR_3DSHADOW));
      else if (entry == 0xC0C0C0) entry = ToPixelValue(GetSysColor(COLOR_3DFACE));
      else if (entry == 0xDFDFDF) entry = ToPixelValue(GetSysColor(COLOR_3DLIGHT));
    }
  }
  // Runs after the grey mapping so that it wins for the first pixel's entry. A short colour table
  // may not contain that index, in which case nothing changes.
  if (mapping.transparent && firstIndex >= 0 && firstIndex < static_cast<int>(palette.size()))
    palette[firstIndex] = ToPixelValue(GetSysColor(mapping.map3dColors ? COLOR_3DFACE : COLOR_WINDOW));
}

}  // namespace

std::optional<DecodedBmp> DecodeBmp(std::span<const std::uint8_t> data, const ColorTableMapping& mapping) {
  Reader in(data);
  std::size_t info = 0;
  std::optional<std::size_t> bitsOffset;
  if (in.has(0, 14) && data[0] == 'B' && data[1] == 'M') {
    info = 14;
    bitsOffset = in.u32(10);
  }
  if (!in.has(info, 4)) return std::nullopt;
  const std::uint32_t headerSize = in.u32(info);
  const bool core = headerSize == 12;
  if (!core && (headerSize < 40 || headerSize > 1024)) return std::nullopt;
  if (!in.has(info, headerSize)) return std::nullopt;

  std::int64_t width = core ? in.u16(info + 4) : in.s32(info + 4);
  std::int64_t height = core ? static_cast<std::int16_t>(in.u16(info + 6)) : in.s32(info + 8);
  const int bpp = static_cast<int>(core ? in.u16(info + 10) : in.u16(info + 14));
  const std::uint32_t compression = core ? 0 : in.u32(info + 16);
  const std::uint32_t colorsUsed = core ? 0 : in.u32(info + 32);
  const bool topDown = height < 0;
  // Negating in 64 bits keeps even the smallest 32-bit height representable, so the size limits
  // below can refuse it.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return std::nullopt;
  if (compression != 0 && !(compression == kBitFields && (bpp == 16 || bpp == 32))) return std::nullopt;

  std::size_t cursor = info + headerSize;
  Channel red = MakeChannel(bpp == 16 ? 0x7C00 : 0xFF0000);
  Channel green = MakeChannel(bpp == 16 ? 0x03E0 : 0x00FF00);
  Channel blue = MakeChannel(bpp == 16 ? 0x001F : 0x0000FF);
  if (compression == kBitFields) {
    // The masks follow a plain header and are part of the larger ones.
    const std::size_t masks = headerSize >= 52 ? info + 40 : cursor;
    if (!in.has(masks, 12)) return std::nullopt;
    red = MakeChannel(in.u32(masks));
    green = MakeChannel(in.u32(masks + 4));
    blue = MakeChannel(in.u32(masks + 8));
    // Only masks stored after the header take up extra room; without this step a packed bitmap's
    // pixels would be read 12 bytes too early.
    if (headerSize < 52) cursor += 12;
  }

  std::vector<std::uint32_t> palette;
  if (bpp <= 8) {
    const std::uint32_t maxColors = 1u << bpp;
    const std::uint32_t count = colorsUsed ? colorsUsed : maxColors;
    if (count > 256) return std::nullopt;
    const std::size_t entry = core ? 3 : 4;
    if (!in.has(cursor, count * entry)) return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t at = cursor + i * entry;
      palette.push_back((static_cast<std::uint32_t>(in.byte(at + 2)) << 16) | (in.byte(at + 1) << 8) | in.byte(at));
    }
    cursor += count * entry;
  }

  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 gives 4
  // words, or 16 bytes.
  const std::size_t stride = static_cast<std::size_t>(((width * bpp + 31) / 32) * 4);
  const std::size_t start = bitsOffset ? *bitsOffset : cursor;
  // Covers every row with its padding, so the reads in the pixel loop need no checks of their own.
  if (!in.has(start, stride * static_cast<std::size_t>(height))) return std::nullopt;

  // Packed pixels start at the high bits: at 1 bit per pixel, x = 10 is bit 5 of byte 1; at 4
  // bits, x = 3 is the low half of byte 1.
  auto indexAt = [&](std::size_t rowStart, std::int64_t x) -> std::uint32_t {
    switch (bpp) {
      case 1: return (in.byte(rowStart + x / 8) >> (7 - x % 8)) & 1;
      case 4: return (in.byte(rowStart + x / 2) >> (x % 2 ? 0 : 4)) & 0xF;
      default: return in.byte(rowStart + x);
    }
  };
  if (bpp <= 8) {
    const std::size_t firstRow = start;  // the first pixel of the data, whatever the row order
    ApplyMapping(palette, static_cast<int>(indexAt(firstRow, 0)), mapping);
  }

  DecodedBmp out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bitsPerPixel = bpp;
  out.pixels.resize(static_cast<std::size_t>(width * height));
  for (std::int64_t y = 0; y < height; ++y) {
    const std::size_t rowStart = start + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
    std::uint32_t* row = out.pixels.data() + y * width;
    for (std::int64_t x = 0; x < width; ++x) {
      std::uint32_t value = 0;
      if (bpp <= 8) {
        const std::uint32_t index = indexAt(rowStart, x);
        // An index past a short table gives black instead of reading out of bounds.
        value = index < palette.size() ? palette[index] : 0;
      } else if (bpp == 24) {
        const std::size_t at = rowStart + x * 3;
        value = (static_cast<std::uint32_t>(in.byte(at + 2)) << 16) | (in.byte(at + 1) << 8) | in.byte(at);
      } else {
        const std::uint32_t raw = bpp == 16 ? in.u16(rowStart + x * 2) : in.u32(rowStart + x * 4);
        value = (red.extract(raw) << 16) | (green.extract(raw) << 8) | blue.extract(raw);
      }
      row[x] = value;
    }
  }
  return out;
}

}  // namespace ombrix::gdi
