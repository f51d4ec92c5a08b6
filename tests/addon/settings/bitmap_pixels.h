// A bitmap's size and pixels, so that tests can tell which picture a control shows.
#pragma once

#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

namespace ombrix::test {

struct BitmapPixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  bool operator==(const BitmapPixels&) const = default;
};

inline BitmapPixels PixelsOf(HBITMAP bitmap) {
  BitmapPixels result;
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) return result;
  result.width = info.bmWidth;
  result.height = info.bmHeight;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < info.bmHeight; ++y)
    for (int x = 0; x < info.bmWidth; ++x) result.pixels.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return result;
}

}  // namespace ombrix::test
