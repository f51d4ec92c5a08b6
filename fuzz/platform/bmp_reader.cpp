// Feeds arbitrary bytes to the BMP decoder with every colour-table mapping; a decoded picture
// must have exactly the pixels its size promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdi/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  for (int flags = 0; flags < 4; ++flags) {
    auto decoded = ombrix::gdi::DecodeBmp(bytes, {(flags & 1) != 0, (flags & 2) != 0});
    if (decoded && decoded->pixels.size() != static_cast<std::size_t>(decoded->width) * decoded->height) std::abort();
  }
  return 0;
}
