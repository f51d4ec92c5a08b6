/*
 * Builds a masked image list from a strip bitmap, taking the image height from the bitmap itself.
 */
#include "addon/format/image_list_ex.h"

#include "platform/framework/gdi_objects.h"

BOOL CImageListEx::Create(UINT bitmapId, int imageWidth, int growBy, COLORREF maskColour, UINT flags) {
  CBitmap strip;
  strip.LoadBitmap(bitmapId);
  BITMAP info{};
  const int height = strip.GetSafeHandle() && strip.GetBitmap(&info) ? info.bmHeight : 0;
  // A missing bitmap leaves the height 0, which the creation refuses.
  HIMAGELIST list = ImageList_Create(imageWidth, height, flags | ILC_MASK, 0, growBy);
  if (!list) return FALSE;
  Attach(list);
  // Add returns the first new image's index, or -1 on failure.
  return Add(&strip, maskColour) >= 0;
}
