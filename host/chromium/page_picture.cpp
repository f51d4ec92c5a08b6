/*
 * Turns a base64 PNG into a GDI bitmap and paints it. The text is decoded to bytes, cairo reads
 * the PNG from them through a callback, and the pixels are copied into a DIB section that the
 * object owns. A picture that fails to load leaves the former one in place.
 */
#include "host/chromium/page_picture.h"

#include <cairo.h>

#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

namespace ombrix::host::chromium {
namespace {

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Only a view: the decoded bytes must outlive it. Reading moves its start forward.
struct PngSource {
  std::string_view bytes;
};

// Cairo needs exactly the length it asks for, so a shorter rest is an error and not a partial
// read.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* source = static_cast<PngSource*>(closure);
  if (source->bytes.size() < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, source->bytes.data(), length);
  source->bytes.remove_prefix(length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  unsigned buffer = 0;
  int bits = 0;
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '=') --end;
  // Padding may be left out, but more than two signs are refused.
  if (text.size() - end > 2) return std::nullopt;
  for (std::size_t i = 0; i < end; ++i) {
    const int value = Base64Value(text[i]);
    // Line breaks, spaces and padding in the middle are refused as well.
    if (value < 0) return std::nullopt;
    // Six bits enter per character and a byte leaves once eight are there. "TWE=" gives 19, 22 and
    // 4: after 22 the buffer is 1238, shifted by 4 it gives 77 (M), and the next step gives 97
    // (a). The 2 bits left over are dropped. Older high bits may overflow, as only the low ones
    // are used.
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return bytes;
}

PagePicture::~PagePicture() {
  if (m_bitmap) DeleteObject(m_bitmap);
}

bool PagePicture::SetFromBase64Png(std::string_view base64) {
  const auto png = DecodeBase64(base64);
  if (!png) return false;
  PngSource source{*png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &source);
  // Cairo returns an error surface instead of null, and that must be destroyed too.
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  // Needed before the surface's pixels are read directly.
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as cairo keeps its rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) {
    // cairo's ARGB32 in native order is the DIB's blue, green, red, alpha bytes.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* rows = cairo_image_surface_get_data(image);
    // Copied row by row because cairo's stride may exceed width * 4, while 32-bit DIB rows have no
    // padding.
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<unsigned char*>(bits) + static_cast<std::size_t>(y) * width * 4,
                  rows + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(width) * 4);
  }
  cairo_surface_destroy(image);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return false;
  }
  // The old bitmap goes only now that the new one is complete.
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = bitmap;
  m_width = width;
  m_height = height;
  return true;
}

void PagePicture::Paint(HDC dc) const {
  if (!m_bitmap) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, m_bitmap);
  BitBlt(dc, 0, 0, m_width, m_height, memory, 0, 0, SRCCOPY);
  // The bitmap is taken out of the memory context before that is deleted, since GDI does not
  // delete a bitmap still selected in one.
  SelectObject(memory, previous);
  DeleteDC(memory);
}

}  // namespace ombrix::host::chromium
