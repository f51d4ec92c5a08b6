/*
 * Makes two-coloured bitmaps, reads their pixels back and offers a bitmap through a data object
 * whose outcome a test can set. The caller owns the bitmap from MakeSplitBitmap, and whoever calls
 * GetData receives a copy.
 */
#include "tests/support/picture_data.h"

#include "platform/com/platform_module.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"

namespace ombrix::test {

HBITMAP MakeSplitBitmap(int width, int height, COLORREF left, COLORREF right) {
  HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // FillRect leaves out the right and bottom edges, so the halves do not overlap. At an odd width
  // the right one is wider: 5 gives 2 and 3 columns.
  const RECT halves[] = {{0, 0, width / 2, height}, {width / 2, 0, width, height}};
  const COLORREF colours[] = {left, right};
  for (int i = 0; i < 2; ++i) {
    HBRUSH brush = CreateSolidBrush(colours[i]);
    FillRect(dc, &halves[i], brush);
    DeleteObject(brush);
  }
  // A bitmap can be selected into only one device context at a time, so it is released before it
  // is handed out.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

COLORREF BitmapPixel(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // A bitmap that cannot be selected gives CLR_INVALID, as GetPixel does for a point outside it.
  const COLORREF colour = old ? GetPixel(dc, x, y) : CLR_INVALID;
  SelectObject(dc, old);
  DeleteDC(dc);
  return colour;
}

HRESULT BitmapDataObject::GetData(FORMATETC*, STGMEDIUM* medium) {
  // Counted before the failure check, so refused calls count as well.
  ++calls;
  if (FAILED(failure)) return failure;
  medium->tymed = tymed;
  medium->hBitmap = static_cast<HBITMAP>(OleDuplicateData(m_bitmap, CF_BITMAP, 0));
  // Null leaves the receiver to free the medium itself, which is why it gets a duplicate and not
  // m_bitmap.
  medium->pUnkForRelease = nullptr;
  return medium->hBitmap ? S_OK : E_HANDLE;
}

com::ComPtr<com::ComObject<BitmapDataObject>> MakeBitmapDataObject(HBITMAP bitmap) {
  com::ComPtr<com::ComObject<BitmapDataObject>> object;
  com::ComObject<BitmapDataObject>::Create(com::PlatformModule(), &object, bitmap);
  return object;
}

FORMATETC BitmapFormat() {
  FORMATETC format;
  format.cfFormat = CF_BITMAP;
  format.dwAspect = DVASPECT_CONTENT;
  // -1 asks for the whole content, not one page of it.
  format.lindex = -1;
  format.tymed = TYMED_GDI;
  return format;
}

}  // namespace ombrix::test
