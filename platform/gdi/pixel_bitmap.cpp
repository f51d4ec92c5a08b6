/*
 * Holds a bitmap's pixels and converts them to and from the bits of a device-independent section.
 * Drawing works on the 32-bit pixels only; pullSection loads them from the section first and
 * pushSection writes them back. Neither takes the mutex, so callers hold it around both.
 */
#include "platform/gdi/pixel_bitmap.h"

namespace ombrix::gdi {

// Pixels start black. Widening before the multiplication keeps large sizes from overflowing int.
PixelBitmap::PixelBitmap(int width, int height, int bitsPerPixel, bool monochrome)
    : m_width(width),
      m_height(height),
      m_bitsPerPixel(bitsPerPixel),
      m_monochrome(monochrome),
      m_pixels(static_cast<std::size_t>(width) * height, 0u) {}

// Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, so 12 bytes with 3 unused.
int PixelBitmap::sectionStride() const { return ((m_width * m_bitsPerPixel + 31) / 32) * 4; }

void PixelBitmap::makeSection(bool topDown) {
  m_section = true;
  m_topDown = topDown;
  // Calling this again clears the bits and may move them, leaving earlier sectionBits pointers
  // invalid.
  m_sectionBits.assign(static_cast<std::size_t>(sectionStride()) * m_height, 0);
}

void PixelBitmap::pullSection() {
  if (!m_section) return;
  const int stride = sectionStride();
  const int bytes = m_bitsPerPixel / 8;
  for (int y = 0; y < m_height; ++y) {
    // A bottom-up section stores its last row first: with height 4, row 0 is read from stored row
    // 3.
    const std::uint8_t* source = m_sectionBits.data() + static_cast<std::size_t>(m_topDown ? y : m_height - 1 - y) * stride;
    std::uint32_t* target = row(y);
    for (int x = 0; x < m_width; ++x, source += bytes)
      target[x] = static_cast<std::uint32_t>(source[0]) | (static_cast<std::uint32_t>(source[1]) << 8) |
                  (static_cast<std::uint32_t>(source[2]) << 16);
  }
}

// Rewrites the entire section, so anything put into its bits since the last pull is replaced.
void PixelBitmap::pushSection() {
  if (!m_section) return;
  const int stride = sectionStride();
  const int bytes = m_bitsPerPixel / 8;
  for (int y = 0; y < m_height; ++y) {
    std::uint8_t* target = m_sectionBits.data() + static_cast<std::size_t>(m_topDown ? y : m_height - 1 - y) * stride;
    const std::uint32_t* source = row(y);
    for (int x = 0; x < m_width; ++x, target += bytes) {
      target[0] = static_cast<std::uint8_t>(source[x] & 0xFF);
      target[1] = static_cast<std::uint8_t>((source[x] >> 8) & 0xFF);
      target[2] = static_cast<std::uint8_t>((source[x] >> 16) & 0xFF);
      // The pixels carry no fourth channel, so that byte becomes 0 throughout.
      if (bytes == 4) target[3] = 0;
    }
  }
}

}  // namespace ombrix::gdi
