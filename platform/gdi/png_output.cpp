/*
 * Writes a bitmap's pixels to a PNG file through cairo, from a private copy taken under the
 * bitmap's lock.
 */
#include "platform/gdi/png_output.h"

#include <cairo.h>

#include "platform/gdi/gdi_state.h"

namespace ombrix::gdi {

namespace {

bool Save(PixelBitmap& bitmap, const std::filesystem::path& file) {
  std::unique_lock lock(bitmap.mutex());
  // Picks up what a caller wrote straight into the section's bits since the last drawing.
  bitmap.pullSection();
  // cairo's 24-bit format leaves the top byte undefined, so hand it a copy with opaque alpha.
  std::vector<std::uint32_t> opaque(bitmap.pixels());
  // The copy is complete, so drawing threads need not wait for the slow encoding and file writing.
  lock.unlock();
  for (auto& p : opaque) p |= 0xFF000000u;
  // cairo uses the vector's memory without copying it, so the surface must be destroyed before the
  // vector goes.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(opaque.data()), CAIRO_FORMAT_RGB24, bitmap.width(), bitmap.height(), bitmap.width() * 4);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png(surface, file.string().c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace

bool SaveBitmapAsPng(HBITMAP bitmap, const std::filesystem::path& file) {
  auto object = FindObject(bitmap);
  return object && object->type == OBJ_BITMAP && Save(*object->bitmap, file);
}

// The context's clip and viewport play no part; the entire target is saved.
bool SaveDcImageAsPng(HDC dc, const std::filesystem::path& file) {
  auto context = FindDc(dc);
  return context && Save(*context->target, file);
}

}  // namespace ombrix::gdi
