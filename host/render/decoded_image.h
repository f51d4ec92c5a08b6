// Pictures of a page (PNG, JPEG, GIF) decoded into pixels, each format by its own library:
// libpng, libjpeg-turbo and giflib. The format is told by the data's signature, not by the
// address or the server's content type, as browsers do. A picture of more than kMaxPixels
// pixels is refused before its pixels are allocated, so a small file cannot claim gigabytes.
//
// Thread: any.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ombrix::host::render {

inline constexpr std::int64_t kMaxPixels = 16 * 1024 * 1024;

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, not premultiplied, top-down rows
  bool opaque = true;                 // no pixel has an alpha below 255
};

// Nothing when the data is none of the formats, damaged or too large.
std::optional<DecodedImage> DecodeImage(std::string_view data);

// One per format, for DecodeImage once the signature has told the format.
std::optional<DecodedImage> DecodePng(std::string_view data);
std::optional<DecodedImage> DecodeJpeg(std::string_view data);
std::optional<DecodedImage> DecodeGif(std::string_view data);

// Whether a picture of that size may be decoded.
inline bool AcceptableSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

}  // namespace ombrix::host::render
