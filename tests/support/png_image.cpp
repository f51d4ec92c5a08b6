/*
 * Decodes a PNG through cairo once, in the constructor, into a row-by-row vector of COLORREF;
 * later questions are answered from that copy. Counting, run and bitmap searches read it through
 * At, so a rectangle reaching past the image meets CLR_INVALID there and not foreign memory.
 * Rectangles are half-open: right and bottom are excluded.
 */
#include "tests/support/png_image.h"

#include <cairo.h>

#include <algorithm>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "tests/support/picture_data.h"

namespace ombrix::test {

PngImage::PngImage(const std::filesystem::path& file) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  // Cairo reports a failed load as an error surface, not as null, so the status decides and the
  // surface is destroyed on both paths.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    m_width = cairo_image_surface_get_width(surface);
    m_height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    m_pixels.reserve(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y) {
      // Rows lie stride bytes apart, which may be more than width * 4, so the row start is
      // computed in bytes before the cast.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      for (int x = 0; x < m_width; ++x) {
        const std::uint32_t argb = row[x];
        // Cairo keeps red in the high colour byte, COLORREF in the low one: 0xFF102030 becomes
        // 0x00302010, and alpha is dropped.
        m_pixels.push_back(RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
      }
    }
  }
  cairo_surface_destroy(surface);
}

COLORREF PngImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

int PngImage::Count(const RECT& area, COLORREF colour) const {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += At(x, y) == colour;
  return count;
}

int PngImage::LongestRun(const RECT& area, COLORREF colour) const {
  int longest = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    int run = 0;
    for (int x = area.left; x < area.right; ++x) {
      // The run restarts at a mismatch and at each new row, so runs do not join across rows.
      run = At(x, y) == colour ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

bool PngImage::Contains(const RECT& area, HBITMAP bitmap) const {
  BITMAP size{};
  if (!GetObjectW(bitmap, sizeof size, &size)) return false;
  std::vector<COLORREF> wanted;
  for (int y = 0; y < size.bmHeight; ++y)
    for (int x = 0; x < size.bmWidth; ++x) wanted.push_back(BitmapPixel(bitmap, x, y));
  const auto matchesAt = [&](int left, int top) {
    for (int y = 0; y < size.bmHeight; ++y)
      for (int x = 0; x < size.bmWidth; ++x)
        if (At(left + x, top + y) != wanted[static_cast<std::size_t>(y * size.bmWidth + x)]) return false;
    return true;
  };
  // The <= lets the bitmap touch the far edge: 4 columns wide in an area from 0 to 10, it is tried
  // at left 0 to 6.
  for (int top = area.top; top + size.bmHeight <= area.bottom; ++top)
    for (int left = area.left; left + size.bmWidth <= area.right; ++left)
      if (matchesAt(left, top)) return true;
  return false;
}

}  // namespace ombrix::test
