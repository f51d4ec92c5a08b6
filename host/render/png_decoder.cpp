// PNG through libpng's simplified reading interface, which converts every colour type and
// bit depth (palettes, grey, 16 bits, tRNS transparency) to 8-bit BGRA.
#include <png.h>

#include "host/render/decoded_image.h"

namespace ombrix::host::render {

std::optional<DecodedImage> DecodePng(std::string_view data) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
  if (!AcceptableSize(png.width, png.height)) {
    png_image_free(&png);
    return std::nullopt;
  }
  // In memory B, G, R, A: on a little-endian machine the 0xAARRGGBB words the painter reads.
  png.format = PNG_FORMAT_BGRA;
  DecodedImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

}  // namespace ombrix::host::render
