// Pictures of windows: a window and its visible children painted afresh (parents first,
// then children from the bottom of the z-order up) into a new bitmap, the way PrintWindow
// captures; and the same written to a PNG file. Works from any thread: painting is sent to
// the windows' own threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/base/types.h"

namespace ombrix::gdi {

// A bitmap of the window's size that the caller deletes; nullptr for an invalid window.
HBITMAP CaptureWindow(HWND window);
// Hands the current image of a top-level window (0x00RRGGBB, top-down rows, as wide as the
// window) to `reader` while no thread draws into it; false for a window that is not top-level.
bool ReadWindowSurface(HWND root, const std::function<void(const std::uint32_t* pixels, int width, int height)>& reader);
bool SaveWindowAsPng(HWND window, const std::filesystem::path& file);

}  // namespace ombrix::gdi
