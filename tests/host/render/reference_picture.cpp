/*
 * Turns what a window draws into pixels that tests can compare with a reference PNG, or saves it
 * as one. Capture unpacks the window's bitmap into one array of 32-bit values, and DifferingPixels
 * and DrawsAnything walk that array row by row from the top left corner. WritePicture stays with
 * GDI bitmaps, since it only has to copy a rectangle. No picture is kept between calls.
 */
#include "tests/host/render/reference_picture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png_output.h"
#include "platform/gdi/window_capture.h"
#include "tests/support/png_image.h"

namespace ombrix::test {
namespace {

// The window's picture as 0x00RRGGBB values in top-down rows.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// A failed capture gives a 0 x 0 picture without pixels, so callers must check the size before
// they index.
Picture Capture(HWND window) {
  Picture picture;
  HBITMAP bitmap = gdi::CaptureWindow(window);
  if (bitmap == nullptr) return picture;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  HDC screen = CreateCompatibleDC(nullptr);
  // Without a buffer and with a bit count of 0, GetDIBits only fills in the header, which supplies
  // the size for the second call.
  GetDIBits(screen, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS);
  picture.width = info.bmiHeader.biWidth;
  picture.height = std::abs(info.bmiHeader.biHeight);
  // A negative height asks for top-down rows; a positive one would deliver the bottom row first.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(picture.height), picture.pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(screen);
  DeleteObject(bitmap);
  return picture;
}

bool Close(std::uint32_t pixel, COLORREF expected) {
  // The channel orders differ: an orange is 0x00FF8000 in the picture but 0x000080FF as a
  // COLORREF, so the channels are unpacked before they are compared.
  const int channels[][2] = {{static_cast<int>((pixel >> 16) & 0xFF), GetRValue(expected)},
                             {static_cast<int>((pixel >> 8) & 0xFF), GetGValue(expected)},
                             {static_cast<int>(pixel & 0xFF), GetBValue(expected)}};
  for (const auto& [actual, wanted] : channels)
    if (std::abs(actual - wanted) > kChannelTolerance) return false;
  return true;
}

}  // namespace

bool UpdatingReferences() {
  const char* update = std::getenv("OMBRIX_UPDATE_REFERENCES");
  return update != nullptr && std::strcmp(update, "1") == 0;
}

std::filesystem::path ReferenceFile(const std::string& name) {
  return std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/host/render/references" / (name + ".png");
}

int DifferingPixels(HWND window, const std::filesystem::path& reference) {
  const PngImage expected(reference);
  const Picture picture = Capture(window);
  const int all = expected.width() * expected.height();
  if (all == 0 || picture.width < expected.width() || picture.height < expected.height()) return std::max(all, 1);
  int differing = 0;
  // Rows lie picture.width apart, not expected.width(), because the window may be wider than the
  // reference.
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x)
      if (!Close(picture.pixels[static_cast<std::size_t>(y) * picture.width + x], expected.At(x, y))) ++differing;
  return differing;
}

bool DrawsAnything(HWND window, int width, int height) {
  const Picture picture = Capture(window);
  // Clamping to the picture keeps the index in range, and a failed capture counts as drawing
  // nothing.
  for (int y = 0; y < std::min(height, picture.height); ++y)
    for (int x = 0; x < std::min(width, picture.width); ++x)
      if ((picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0xFFFFFF) != 0xFFFFFF) return true;
  return false;
}

bool WritePicture(HWND window, int width, int height, const std::filesystem::path& file) {
  HBITMAP whole = gdi::CaptureWindow(window);
  if (whole == nullptr) return false;
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HBITMAP cut = CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ previousFrom = SelectObject(from, whole);
  HGDIOBJ previousTo = SelectObject(to, cut);
  BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
  // Both bitmaps leave their device contexts before these are deleted and before the cut is saved,
  // as GDI limits what can be done with a selected bitmap.
  SelectObject(from, previousFrom);
  SelectObject(to, previousTo);
  DeleteDC(from);
  DeleteDC(to);
  const bool written = gdi::SaveBitmapAsPng(cut, file);
  DeleteObject(cut);
  DeleteObject(whole);
  return written;
}

}  // namespace ombrix::test
