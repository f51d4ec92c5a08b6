// Writing images to PNG files: a bitmap, or the whole image a device context draws into
// (for a window context, the top-level window's image). How screenshots leave the platform.
#pragma once

#include <filesystem>

#include "platform/base/types.h"

namespace ombrix::gdi {

bool SaveBitmapAsPng(HBITMAP bitmap, const std::filesystem::path& file);
bool SaveDcImageAsPng(HDC dc, const std::filesystem::path& file);

}  // namespace ombrix::gdi
