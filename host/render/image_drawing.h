// Pictures drawn through the platform's drawing calls: scaled to the size the page gives them
// (nearest pixel), repeated for backgrounds, and laid over what is already drawn where they are
// transparent (the area is read back into a section, blended there and copied again).
//
// Thread: the caller's, which owns dc.
#pragma once

#include "host/render/decoded_image.h"
#include "platform/base/types.h"

namespace ombrix::host::render {

// The top left corner of one copy of the picture, the size it is drawn at, and whether
// copies repeat across and down from there.
struct ImagePlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool repeatX = false;
  bool repeatY = false;
};

// Draws within `area` (dc's logical pixels) and dc's clipping.
void DrawImage(HDC dc, const DecodedImage& image, const ImagePlacement& placement, const RECT& area);

}  // namespace ombrix::host::render
