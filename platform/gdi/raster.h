// Raster operations on pixel values: the ternary operation of a ROP3 code over pattern,
// source and destination, applied bitwise to 24-bit pixels.
#pragma once

#include <cstdint>

#include "platform/base/types.h"

namespace ombrix::gdi {

// Bit i of the operation's index (bits 16..23 of the code) is the result for
// pattern * 4 + source * 2 + destination.
constexpr std::uint32_t ApplyRop3(DWORD rop, std::uint32_t pattern, std::uint32_t source, std::uint32_t destination) {
  const std::uint32_t index = (rop >> 16) & 0xFF;
  if (index == 0xCC) return source & 0xFFFFFF;  // the source as it is: most transfers
  std::uint32_t result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(index & (1u << i))) continue;
    const std::uint32_t p = (i & 4) ? pattern : ~pattern;
    const std::uint32_t s = (i & 2) ? source : ~source;
    const std::uint32_t d = (i & 1) ? destination : ~destination;
    result |= p & s & d;
  }
  return result & 0xFFFFFF;
}

constexpr bool RopUsesSource(DWORD rop) {
  const std::uint32_t index = (rop >> 16) & 0xFF;
  return ((index >> 2) & 0x33) != (index & 0x33);
}

}  // namespace ombrix::gdi
