// CImageListEx: an image list made from one strip bitmap of the module's resources, cut into
// images of a given width with a transparent colour.
#pragma once

#include "platform/framework/image_list.h"

class CImageListEx : public CImageList {
 public:
  // True when the list was created and the whole strip added. Images are imageWidth wide and
  // as high as the bitmap; the mask flag is always added to flags.
  BOOL Create(UINT bitmapId, int imageWidth, int growBy, COLORREF maskColour, UINT flags);
};
