/*
 * Draws a decoded picture, scaled and tiled as its placement asks, into a device context.
 * CoveredPart first narrows the area to what the picture covers and the clipping lets through.
 * SourceIndexes then maps the columns and rows of that part to the picture's, once per axis, and
 * DrawImage blends the pixels in an off-screen bitmap and copies it back in one go. The work thus
 * grows with the visible part, not with the number of tiles.
 */
#include "host/render/image_drawing.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

namespace ombrix::host::render {
namespace {

// The part of `area` that copies of the picture cover, within dc's clipping.
RECT CoveredPart(HDC dc, const ImagePlacement& placement, const RECT& area) {
  RECT part = area;
  if (!placement.repeatX) {
    part.left = std::max<LONG>(part.left, placement.left);
    part.right = std::min<LONG>(part.right, placement.left + placement.width);
  }
  if (!placement.repeatY) {
    part.top = std::max<LONG>(part.top, placement.top);
    part.bottom = std::min<LONG>(part.bottom, placement.top + placement.height);
  }
  RECT clip{};
  // A result of 0 is an error, and the part then stays as it is.
  if (GetClipBox(dc, &clip) != 0) {
    part.left = std::max(part.left, clip.left);
    part.top = std::max(part.top, clip.top);
    part.right = std::min(part.right, clip.right);
    part.bottom = std::min(part.bottom, clip.bottom);
  }
  return part;
}

// For each pixel from `first` on, the picture's pixel it shows along one axis (-1: none).
std::vector<int> SourceIndexes(int first, int count, int origin, int drawn, int natural, bool repeat) {
  std::vector<int> indexes(static_cast<std::size_t>(count), -1);
  for (int i = 0; i < count; ++i) {
    int offset = first + i - origin;
    // The remainder of a negative number is not positive in C++, so drawn is added: with drawn at
    // 10, offset -3 becomes 7, and a natural size of 20 makes that source pixel 14.
    if (repeat) offset = (offset % drawn + drawn) % drawn;
    if (offset < 0 || offset >= drawn) continue;
    indexes[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<long long>(offset) * natural / drawn);
  }
  return indexes;
}

// Mixes each colour channel by the source's alpha, rounding to nearest: 200 over 100 at alpha 128
// gives (25600 + 12700 + 127) / 255 = 150. The top byte of the result is 0, which a BI_RGB bitmap
// does not use.
std::uint32_t Blend(std::uint32_t source, std::uint32_t destination) {
  const std::uint32_t alpha = source >> 24;
  if (alpha == 0xFF) return source & 0xFFFFFF;
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
    result |= ((s * alpha + d * (255 - alpha) + 127) / 255) << shift;
  }
  return result;
}

}  // namespace

void DrawImage(HDC dc, const DecodedImage& image, const ImagePlacement& placement, const RECT& area) {
  // Also keeps a zero size out of the divisions by drawn in SourceIndexes.
  if (placement.width <= 0 || placement.height <= 0 || image.width <= 0 || image.height <= 0) return;
  const RECT part = CoveredPart(dc, placement, area);
  const int width = part.right - part.left, height = part.bottom - part.top;
  if (width <= 0 || height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, section);
  // Blend uses what lies beneath only for an alpha below 255, so an opaque picture does without
  // this copy.
  if (!image.opaque) BitBlt(memory, 0, 0, width, height, dc, part.left, part.top, SRCCOPY);
  const std::vector<int> columns =
      SourceIndexes(part.left, width, placement.left, placement.width, image.width, placement.repeatX);
  const std::vector<int> rows = SourceIndexes(part.top, height, placement.top, placement.height, image.height, placement.repeatY);
  auto* pixels = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < height; ++y) {
    if (rows[static_cast<std::size_t>(y)] < 0) continue;
    const std::uint32_t* source = image.pixels.data() + static_cast<std::size_t>(rows[static_cast<std::size_t>(y)]) * image.width;
    std::uint32_t* target = pixels + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      if (columns[static_cast<std::size_t>(x)] >= 0) target[x] = Blend(source[columns[static_cast<std::size_t>(x)]], target[x]);
  }
  BitBlt(dc, part.left, part.top, width, height, memory, 0, 0, SRCCOPY);
  // GDI does not delete a bitmap that is still selected into a context, so the previous one goes
  // back first.
  SelectObject(memory, previous);
  DeleteObject(section);
  DeleteDC(memory);
}

}  // namespace ombrix::host::render
