// The pixels behind every bitmap and device context: 0x00RRGGBB values in top-down rows.
// A device-independent section also keeps the caller-visible bits in the DIB layout; the two
// are brought in line around every drawing operation (pull before, push after).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::gdi {

class PixelBitmap {
 public:
  PixelBitmap(int width, int height, int bitsPerPixel, bool monochrome);

  int width() const { return m_width; }
  int height() const { return m_height; }
  int bitsPerPixel() const { return m_bitsPerPixel; }
  bool monochrome() const { return m_monochrome; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  std::uint32_t pixel(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
  void setPixel(int x, int y, std::uint32_t value) { m_pixels[static_cast<std::size_t>(y) * m_width + x] = value; }
  std::uint32_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
  const std::uint32_t* row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
  std::vector<std::uint32_t>& pixels() { return m_pixels; }

  // Device-independent section support (24 or 32 bits per pixel).
  void makeSection(bool topDown);
  bool isSection() const { return m_section; }
  bool topDown() const { return m_topDown; }
  void* sectionBits() { return m_sectionBits.data(); }
  int sectionStride() const;
  void pullSection();
  void pushSection();
  // Held by whoever draws into or reads the pixels: a window's image is drawn by the
  // window's thread while another thread may capture it.
  std::recursive_mutex& mutex() const { return m_guard.mutex; }

 private:
  // A copy of the pixels gets a lock of its own.
  struct Guard {
    mutable std::recursive_mutex mutex;
    Guard() = default;
    Guard(const Guard&) {}
    Guard& operator=(const Guard&) { return *this; }
  };
  Guard m_guard;
  int m_width;
  int m_height;
  int m_bitsPerPixel;
  bool m_monochrome;
  std::vector<std::uint32_t> m_pixels;
  bool m_section = false;
  bool m_topDown = false;
  std::vector<std::uint8_t> m_sectionBits;
};

// COLORREF (0x00BBGGRR) to and from the pixel layout (0x00RRGGBB).
constexpr std::uint32_t ToPixel(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF ToColorRef(std::uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}
// The monochrome value a colour becomes: white at or above middle brightness.
constexpr std::uint32_t ToMonochrome(std::uint32_t p) {
  int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  return sum >= 384 ? 0xFFFFFF : 0;
}

}  // namespace ombrix::gdi
