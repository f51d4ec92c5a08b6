// Pictures of windows: a window and its visible children painted afresh (parents first,
// then children from the bottom of the z-order up) into a new bitmap, the way PrintWindow
// captures; and the same written to a PNG file. Works from any thread: painting is sent to
// the windows' own threads.
#pragma once

#include <filesystem>

#include "platform/base/types.h"

namespace ombrix::gdi {

// A bitmap of the window's size that the caller deletes; nullptr for an invalid window.
HBITMAP CaptureWindow(HWND window);
bool SaveWindowAsPng(HWND window, const std::filesystem::path& file);

}  // namespace ombrix::gdi
