// Feeds arbitrary bytes to the page's picture decoders (PNG, JPEG, GIF, told by signature); a
// decoded picture must have exactly the pixels its size promises, within the size limit, and
// say truly whether it is opaque.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/render/decoded_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = ombrix::host::render::DecodeImage(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!decoded) return 0;
  const std::size_t pixels = static_cast<std::size_t>(decoded->width) * decoded->height;
  if (pixels == 0 || pixels > ombrix::host::render::kMaxPixels || decoded->pixels.size() != pixels) std::abort();
  const bool opaque = std::all_of(decoded->pixels.begin(), decoded->pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; });
  if (opaque != decoded->opaque) std::abort();
  return 0;
}
