// Pictures of the document view against reference PNGs kept beside the tests (references/).
// A picture matches when at most kMaxDifferingPixels of the reference's pixels differ by more
// than kChannelTolerance in a channel: glyph edges come out a little differently from one
// FreeType build to another, a missing picture or box does not. With
// OMBRIX_UPDATE_REFERENCES=1 in the environment the pictures are written as the references.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/types.h"

namespace ombrix::test {

inline constexpr int kChannelTolerance = 40;
inline constexpr int kMaxDifferingPixels = 60;

bool UpdatingReferences();
std::filesystem::path ReferenceFile(const std::string& name);
// The pixels of the reference that the window's picture (from its top left corner) does not
// match; every pixel of it when the picture is smaller or the reference cannot be read.
int DifferingPixels(HWND window, const std::filesystem::path& reference);
// Whether any pixel of the window's picture within width x height is other than white.
bool DrawsAnything(HWND window, int width, int height);
// Writes the window's picture, cut to width x height from its top left corner.
bool WritePicture(HWND window, int width, int height, const std::filesystem::path& file);

}  // namespace ombrix::test
