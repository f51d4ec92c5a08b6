/*
 * Releases storage media and duplicates bitmaps. ReleaseStgMedium leaves the contents to the
 * medium's owner if it has one, and otherwise frees them by kind. OleDuplicateData copies pixels
 * through two memory contexts, so the copy is independent of its source.
 */
#include <utility>

#include "platform/base/global_memory.h"
#include "platform/com/data_object.h"
#include "platform/com/storage.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

void ReleaseStgMedium(STGMEDIUM* medium) {
  if (!medium) return;
  // With an owner set, the contents are not freed here, as that would free them twice.
  if (IUnknown* owner = std::exchange(medium->pUnkForRelease, nullptr)) {
    owner->Release();
  } else {
    switch (medium->tymed) {
      case TYMED_HGLOBAL:
        if (medium->hGlobal) GlobalFree(medium->hGlobal);
        break;
      case TYMED_GDI:
        if (medium->hBitmap) DeleteObject(medium->hBitmap);
        break;
      case TYMED_ISTREAM:
        if (medium->pstm) medium->pstm->Release();
        break;
      case TYMED_ISTORAGE:
        if (medium->pstg) medium->pstg->Release();
        break;
      default: break;
    }
  }
  // Emptied, so a second release of the same medium frees nothing.
  medium->tymed = TYMED_NULL;
  medium->hBitmap = nullptr;
}

namespace {

// A bitmap of the same size and depth as source, with its pixels.
HBITMAP CopyBitmap(HBITMAP source) {
  BITMAP info{};
  // Rejects handles that are not bitmaps before their dimensions are used.
  if (GetObjectType(source) != OBJ_BITMAP || !GetObjectW(source, sizeof(info), &info)) return nullptr;
  HBITMAP copy = CreateBitmap(info.bmWidth, info.bmHeight, 1, info.bmBitsPixel, nullptr);
  if (!copy) return nullptr;
  HDC from = CreateCompatibleDC(nullptr);
  HDC to = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFrom = SelectObject(from, source);
  HGDIOBJ oldTo = SelectObject(to, copy);
  const bool copied = oldFrom && oldTo && BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
  // Both bitmaps are deselected first; otherwise DeleteObject could not delete a failed copy.
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  if (copied) return copy;
  DeleteObject(copy);
  return nullptr;
}

}  // namespace

HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT) {
  if (!source || format != CF_BITMAP) return nullptr;
  return CopyBitmap(static_cast<HBITMAP>(source));
}
