// Bitmaps made from BMP data, for the resource loader, the image files of the front ends and
// the tests. The flags are LoadImageW's (LR_LOADMAP3DCOLORS, LR_LOADTRANSPARENT,
// LR_CREATEDIBSECTION, LR_MONOCHROME).
#pragma once

#include <cstdint>
#include <span>

#include "platform/base/types.h"
#include "platform/gdi/image_loading.h"

namespace ombrix::gdi {

// nullptr when the data is not a valid BMP.
HBITMAP CreateBitmapFromBmp(std::span<const std::uint8_t> data, UINT flags);

}  // namespace ombrix::gdi
