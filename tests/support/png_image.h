// A PNG file's pixels, for tests that look at the screenshots the front ends write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::test {

class PngImage {
 public:
  // An empty image (width 0) when the file cannot be read as PNG.
  explicit PngImage(const std::filesystem::path& file);

  int width() const { return m_width; }
  int height() const { return m_height; }
  // The colour at x, y as RGB(); CLR_INVALID outside the image.
  COLORREF At(int x, int y) const;
  // How many pixels of the rectangle have the colour.
  int Count(const RECT& area, COLORREF colour) const;
  // The longest horizontal run of the colour in the rectangle.
  int LongestRun(const RECT& area, COLORREF colour) const;
  // Whether the bitmap appears pixel for pixel somewhere in the rectangle.
  bool Contains(const RECT& area, HBITMAP bitmap) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<COLORREF> m_pixels;
};

}  // namespace ombrix::test
