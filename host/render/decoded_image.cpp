/*
 * Picks a decoder by the data's leading bytes and derives the opaque flag itself, whatever the
 * decoder set.
 */
#include "host/render/decoded_image.h"

#include <algorithm>

namespace ombrix::host::render {

std::optional<DecodedImage> DecodeImage(std::string_view data) {
  std::optional<DecodedImage> image;
  if (data.starts_with("\x89PNG\r\n\x1a\n"))
    image = DecodePng(data);
  else if (data.starts_with("\xff\xd8\xff"))
    image = DecodeJpeg(data);
  else if (data.starts_with("GIF87a") || data.starts_with("GIF89a"))
    image = DecodeGif(data);
  // A single pixel such as 0xFE102030 makes the whole picture not opaque.
  if (image)
    image->opaque = std::all_of(image->pixels.begin(), image->pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
  return image;
}

}  // namespace ombrix::host::render
