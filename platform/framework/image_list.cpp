/*
 * Forwards the object's calls to the ImageList_ functions, turning null CBitmap and CDC pointers
 * into null handles. Create goes through Attach, which refuses a null list and does not replace
 * one already held.
 */
#include "platform/framework/image_list.h"

#include <utility>

#include "platform/framework/dc.h"
#include "platform/framework/gdi_objects.h"

BOOL CImageList::Create(int width, int height, UINT flags, int initial, int grow) {
  return Attach(::ImageList_Create(width, height, flags, initial, grow));
}

BOOL CImageList::Attach(HIMAGELIST list) {
  if (!list || m_hImageList) return FALSE;
  m_hImageList = list;
  return TRUE;
}

HIMAGELIST CImageList::Detach() { return std::exchange(m_hImageList, nullptr); }

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  return ::ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* image, CBitmap* mask) {
  // One bitmap can add several images, split by the list's image width: 64 pixels across at width
  // 16 adds four.
  return ::ImageList_Add(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr, mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF mask) {
  // Pixels of the mask colour become the transparent part, so no separate mask bitmap is needed.
  return ::ImageList_AddMasked(m_hImageList, image ? static_cast<HBITMAP>(*image) : nullptr, mask);
}

BOOL CImageList::Draw(CDC* dc, int image, POINT at, UINT style) {
  return ::ImageList_Draw(m_hImageList, image, dc ? dc->m_hDC : nullptr, at.x, at.y, style);
}
