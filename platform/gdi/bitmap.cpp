/*
 * Creates bitmaps and copies pixels between device contexts. The creating functions fill a
 * PixelBitmap and register it through AddBitmap, which returns the handle. BitBlt, StretchBlt,
 * PatBlt and MaskBlt all describe their work as a Transfer and share Blit, which locks the images,
 * maps each destination pixel back to a source pixel and combines pattern, source and destination
 * with a raster operation. TransparentBlt has a loop of its own, as it compares colours instead of
 * combining them.
 */
#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/gdi/bitmap_loading.h"
#include "platform/gdi/bmp_reader.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/raster.h"

using namespace ombrix::gdi;

namespace {

constexpr int kScreenDepth = 32;
// Keeps size arithmetic within int: the largest 32-bit image takes 16384 * 4 * 16384 =
// 1,073,741,824 bytes.
constexpr LONG kMaxSide = 16384;

HBITMAP AddBitmap(std::shared_ptr<PixelBitmap> pixels) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BITMAP;
  object->bitmap = std::move(pixels);
  return reinterpret_cast<HBITMAP>(AddObject(object));
}

bool ValidSize(LONG width, LONG height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

// The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. A set bit is
// white, a clear one black.
std::uint32_t ReadMono(const std::uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0; }

// Where a block transfer reads: a source context or a mask bitmap, snapshotted when it is
// also the destination, so that overlapping copies read the original pixels.
struct Source {
  // May point into `copy` of the same object, so a Source must not be copied or moved; the callers
  // build it in place.
  const PixelBitmap* bitmap = nullptr;
  std::optional<PixelBitmap> copy;
  POINT origin;  // device position of logical (0, 0)

  Source(const std::shared_ptr<PixelBitmap>& pixels, POINT viewport, const PixelBitmap& destination) : origin(viewport) {
    if (pixels.get() == &destination) {
      copy.emplace(*pixels);
      bitmap = &*copy;
    } else {
      bitmap = pixels.get();
    }
  }
  // Takes logical coordinates. Outside the bitmap it answers false and leaves `value` alone, and
  // the top byte of a pixel is dropped so that colours compare equal.
  bool read(int x, int y, std::uint32_t& value) const {
    x += origin.x;
    y += origin.y;
    if (!bitmap->contains(x, y)) return false;
    value = bitmap->pixel(x, y) & 0xFFFFFF;
    return true;
  }
};

// Both rectangles are logical, each in the coordinates of its own context; differing sizes ask for
// scaling.
struct Transfer {
  int x, y, width, height;
  int sourceX, sourceY, sourceWidth, sourceHeight;
  DWORD rop;
};

BOOL Blit(HDC destination, HDC sourceDc, const Transfer& t, HBITMAP maskHandle, int maskX, int maskY) {
  auto dst = FindDc(destination);
  if (!dst) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DWORD foreground = t.rop & 0x00FFFFFF;
  // With a mask, `rop` carries two operations: the low 24 bits for set mask pixels and the top
  // byte for clear ones. 0xF0CC0020 gives foreground 0x00CC0020 (copy the source) and background
  // 0x00F00020 (paint the pattern).
  const DWORD background = ((t.rop >> 8) & 0x00FF0000) | (t.rop & 0xFFFF);
  // A source is demanded only if an operation that can take effect reads it, so a pattern fill
  // works with a null source context. The background counts only when there is a mask.
  const bool needsSource = RopUsesSource(foreground) || (maskHandle && RopUsesSource(background));
  std::shared_ptr<DeviceContext> src = sourceDc ? FindDc(sourceDc) : nullptr;
  if (needsSource && !src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::shared_ptr<GdiObject> maskObject = maskHandle ? FindObject(maskHandle) : nullptr;
  if (maskHandle && (!maskObject || maskObject->type != OBJ_BITMAP)) return FALSE;
  // Empty and negative sizes succeed without drawing, but only after the handles were checked.
  // This also keeps the divisors of the scaling below above zero.
  if (t.width <= 0 || t.height <= 0 || t.sourceWidth <= 0 || t.sourceHeight <= 0) return TRUE;

  // Both images are locked together, so that two opposite transfers cannot wait on each other.
  std::unique_lock<std::recursive_mutex> destinationLock(dst->target->mutex(), std::defer_lock);
  std::unique_lock<std::recursive_mutex> sourceLock;
  if (needsSource) {
    sourceLock = std::unique_lock<std::recursive_mutex>(src->target->mutex(), std::defer_lock);
    // The mutexes are recursive, so this also works when both contexts draw on the same bitmap.
    std::lock(destinationLock, sourceLock);
  } else {
    destinationLock.lock();
  }
  Canvas canvas(*dst);
  std::optional<Canvas> sourceCanvas;
  std::optional<Source> source;
  if (needsSource) {
    if (src.get() != dst.get()) sourceCanvas.emplace(*src);
    source.emplace(src->target, src->attributes.viewport, canvas.bitmap());
  }
  std::optional<Source> mask;
  // A mask is addressed from its own top left corner, hence no viewport.
  if (maskObject) mask.emplace(maskObject->bitmap, POINT{0, 0}, canvas.bitmap());

  COLORREF brushColor = 0;
  // One colour stands for the brush over the whole area; 0 is used when BrushColor yields none.
  const std::uint32_t pattern = BrushColor(*dst, dst->attributes.brush.object.get(), brushColor) ? PixelFor(*dst, brushColor) : 0;
  const bool toMono = canvas.bitmap().monochrome();
  const bool fromMono = source && source->bitmap->monochrome();
  const std::uint32_t text = ToPixel(dst->attributes.textColor);
  const std::uint32_t back = ToPixel(dst->attributes.bkColor);
  const std::uint32_t sourceBack = src ? ToPixel(src->attributes.bkColor) : 0;

  // The loop writes row[dx] without a bounds check and so depends on this rectangle lying inside
  // the bitmap.
  const RECT area = canvas.toDevice({t.x, t.y, t.x + t.width, t.y + t.height});
  const POINT origin = dst->attributes.viewport;
  // Most transfers copy at the same size: no scaling to compute per pixel.
  const bool unscaled = t.width == t.sourceWidth && t.height == t.sourceHeight;
  for (LONG dy = area.top; dy < area.bottom; ++dy) {
    // Counted from the transfer's own top, not from area.top, so a cut-off upper part does not
    // shift the picture.
    const int ry = dy - origin.y - t.y;
    const int sy = t.sourceY + (unscaled ? ry : static_cast<int>(static_cast<long long>(ry) * t.sourceHeight / t.height));
    std::uint32_t* row = canvas.bitmap().row(dy);
    for (LONG dx = area.left; dx < area.right; ++dx) {
      const int rx = dx - origin.x - t.x;
      const int sx = t.sourceX + (unscaled ? rx : static_cast<int>(static_cast<long long>(rx) * t.sourceWidth / t.width));
      std::uint32_t s = 0;
      if (source) {
        // Destination pixels whose source position lies outside the source bitmap stay unchanged.
        if (!source->read(sx, sy, s)) continue;
        // From monochrome to colour, set pixels take the destination's background colour and clear
        // ones its text colour. From colour to monochrome, pixels in the source's background
        // colour turn white and the others black, which is how a mask is made from a picture.
        if (fromMono && !toMono) s = s ? back : text;
        else if (!fromMono && toMono) s = s == sourceBack ? 0xFFFFFF : 0;
      }
      DWORD rop = foreground;
      if (mask) {
        // Stays 0 when the position is outside the mask, so the background operation applies
        // there.
        std::uint32_t m = 0;
        mask->read(maskX + rx, maskY + ry, m);
        if (!m) rop = background;
      }
      std::uint32_t result = ApplyRop3(rop, pattern, s, row[dx] & 0xFFFFFF);
      row[dx] = toMono ? ToMonochrome(result) : result;
    }
  }
  return TRUE;
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  auto context = FindDc(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Must come before ValidSize, which refuses zero: an empty request gets a 1 by 1 monochrome
  // bitmap instead of a failure.
  if (width == 0 || height == 0) return AddBitmap(std::make_shared<PixelBitmap>(1, 1, 1, true));
  if (!ValidSize(width, height)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A memory context drawing on a monochrome bitmap yields another monochrome one; for a colour
  // bitmap pass a context with a colour target.
  const bool mono = context->memory && context->target->monochrome();
  return AddBitmap(std::make_shared<PixelBitmap>(width, height, mono ? 1 : kScreenDepth, mono));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || !ValidSize(width, height) ||
      (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool mono = bitsPerPixel == 1;
  auto pixels = std::make_shared<PixelBitmap>(width, height, static_cast<int>(bitsPerPixel), mono);
  if (bits && (mono || bitsPerPixel >= 24)) {
    const auto* data = static_cast<const std::uint8_t*>(bits);
    // Rows are padded to 2 bytes here, unlike the 4 bytes in GetDIBits: 3 pixels of 24 bits fill 9
    // bytes and take 10. The first row in memory is the top one, and colour bytes come blue,
    // green, red.
    const int stride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    const int bytes = static_cast<int>(bitsPerPixel) / 8;
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < width; ++x)
        pixels->setPixel(x, y, mono ? ReadMono(row, x)
                                    : (static_cast<std::uint32_t>(row[x * bytes + 2]) << 16) | (row[x * bytes + 1] << 8) |
                                          row[x * bytes]);
    }
  }
  return AddBitmap(pixels);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first, so that the caller holds a null pointer after any failure.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // The sign of biHeight gives the row order, not the size: -200 means 200 rows stored from the
  // top down.
  const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (!ValidSize(h.biWidth, height) || (h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pixels = std::make_shared<PixelBitmap>(h.biWidth, height, h.biBitCount, false);
  pixels->makeSection(h.biHeight < 0);
  if (bits) *bits = pixels->sectionBits();
  return AddBitmap(pixels);
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  auto object = FindObject(bitmap);
  if (!FindDc(dc) || !object || object->type != OBJ_BITMAP || !info || usage != DIB_RGB_COLORS) return 0;
  PixelBitmap& b = *object->bitmap;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // Without a buffer this is a query: it fills in the header and returns the height. A caller can
  // size its buffer from biSizeImage, where a monochrome bitmap of 10 by 5 counts 4 bytes a row,
  // 20 in all. For the copy itself biBitCount must be 24 or 32.
  if (!bits) {
    h.biWidth = b.width();
    h.biHeight = b.height();
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b.monochrome() ? 1 : 32);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((b.width() * h.biBitCount + 31) / 32) * 4 * b.height());
    return b.height();
  }
  if (h.biBitCount != 24 && h.biBitCount != 32) return 0;
  // CreateDIBSection gives callers a pointer to the section's bits; changes made through it must
  // be taken over before the pixels are read.
  b.pullSection();
  const bool topDown = h.biHeight < 0;
  const int stride = ((b.width() * h.biBitCount + 31) / 32) * 4;
  const int bytes = h.biBitCount / 8;
  UINT copied = 0;
  for (UINT line = start; line < start + lines && line < static_cast<UINT>(b.height()); ++line, ++copied) {
    // Line numbers count from the bottom for bottom-up layouts, as the scan lines are stored.
    const int y = topDown ? static_cast<int>(line) : b.height() - 1 - static_cast<int>(line);
    // Placed by the count of lines copied, so the first requested line lands at the start of the
    // buffer whatever `start` is.
    auto* out = static_cast<std::uint8_t*>(bits) + static_cast<std::size_t>(copied) * stride;
    for (int x = 0; x < b.width(); ++x) {
      const std::uint32_t p = b.pixel(x, y);
      out[x * bytes] = static_cast<std::uint8_t>(p & 0xFF);
      out[x * bytes + 1] = static_cast<std::uint8_t>((p >> 8) & 0xFF);
      out[x * bytes + 2] = static_cast<std::uint8_t>((p >> 16) & 0xFF);
      if (bytes == 4) out[x * bytes + 3] = 0;
    }
  }
  return static_cast<int>(copied);
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, SIZE* size) {
  if (!FindObject(bitmap) || !size) return FALSE;
  *size = {};
  return TRUE;
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  return Blit(destination, source, {x, y, width, height, sourceX, sourceY, width, height, rop}, nullptr, 0, 0);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  return Blit(destination, source, {x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, rop}, nullptr, 0, 0);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  // Blit gets no source context here, so operations that read a source are refused up front.
  if (RopUsesSource(rop)) return FALSE;
  return Blit(dc, nullptr, {x, y, width, height, 0, 0, width, height, rop}, nullptr, 0, 0);
}

BOOL MaskBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, HBITMAP mask,
             int maskX, int maskY, DWORD rop) {
  // Without a mask the foreground operation applies everywhere, and the top byte that holds the
  // background operation is removed.
  if (!mask) return BitBlt(destination, x, y, width, height, source, sourceX, sourceY, rop & 0xFFFFFF);
  return Blit(destination, source, {x, y, width, height, sourceX, sourceY, width, height, rop}, mask, maskX, maskY);
}

BOOL TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent) {
  auto dst = FindDc(destination);
  auto src = FindDc(source);
  // Unlike Blit, an empty size is a failure here.
  if (!dst || !src || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
  std::unique_lock<std::recursive_mutex> destinationLock(dst->target->mutex(), std::defer_lock);
  std::unique_lock<std::recursive_mutex> sourceLock(src->target->mutex(), std::defer_lock);
  std::lock(destinationLock, sourceLock);
  Canvas canvas(*dst);
  std::optional<Canvas> sourceCanvas;
  if (src != dst) sourceCanvas.emplace(*src);
  Source from(src->target, src->attributes.viewport, canvas.bitmap());
  // Brought into the form of the stored pixels, since the comparison below is exact; a source
  // pixel one shade off is copied.
  const std::uint32_t key = ToPixel(transparent & 0xFFFFFF);
  const RECT area = canvas.toDevice({x, y, x + width, y + height});
  const POINT origin = dst->attributes.viewport;
  for (LONG dy = area.top; dy < area.bottom; ++dy)
    for (LONG dx = area.left; dx < area.right; ++dx) {
      // Maps back as in Blit: a source 50 wide drawn 100 wide takes column 25 for the
      // destination's column 51. Pixels of the source that equal the key, or positions outside it,
      // leave the destination as it was.
      const int sx = sourceX + static_cast<int>(static_cast<long long>(dx - origin.x - x) * sourceWidth / width);
      const int sy = sourceY + static_cast<int>(static_cast<long long>(dy - origin.y - y) * sourceHeight / height);
      std::uint32_t s = 0;
      if (from.read(sx, sy, s) && s != key) canvas.bitmap().setPixel(dx, dy, s);
    }
  return TRUE;
}

namespace ombrix::gdi {

HBITMAP CreateBitmapFromBmp(std::span<const std::uint8_t> data, UINT flags) {
  ColorTableMapping mapping;
  mapping.map3dColors = flags & LR_LOADMAP3DCOLORS;
  mapping.transparent = flags & LR_LOADTRANSPARENT;
  auto decoded = DecodeBmp(data, mapping);
  if (!decoded) return nullptr;
  const bool mono = (flags & LR_MONOCHROME) || decoded->bitsPerPixel == 1;
  // Monochrome wins: a one-bit picture never becomes a section, even with LR_CREATEDIBSECTION.
  const bool section = (flags & LR_CREATEDIBSECTION) && !mono;
  // A section keeps 32 bits if the file has them and otherwise gets 24, so an 8-bit picture
  // becomes a 24-bit section. Colour bitmaps that are not sections get the screen's depth.
  const int depth = mono ? 1 : section ? (decoded->bitsPerPixel == 32 ? 32 : 24) : kScreenDepth;
  auto pixels = std::make_shared<PixelBitmap>(decoded->width, decoded->height, depth, mono);
  pixels->pixels() = std::move(decoded->pixels);
  if (mono)
    for (auto& p : pixels->pixels()) p = ToMonochrome(p);
  if (section) {
    pixels->makeSection(false);
    // Has to follow both the pixel assignment and makeSection, as it carries the decoded pixels
    // into the section's memory.
    pixels->pushSection();
  }
  return AddBitmap(pixels);
}

}  // namespace ombrix::gdi
