/*
 * Carries out the control operations that need a filled structure, a buffer or drawing, rather
 * than a single plain message. The tree methods describe a request in a structure whose mask names
 * the fields that count, then pass it to the message wrappers of the class.
 */
#include "platform/framework/controls.h"

#include "platform/controls/owner_draw.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  BITMAP info;
  // Nothing is painted until a bitmap is loaded; GetBitmap also supplies the size for the copy.
  if (!item || !m_bitmap.GetSafeHandle() || !m_bitmap.GetBitmap(&info)) return;
  HDC memory = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(memory, m_bitmap.GetSafeHandle());
  // Copies at the bitmap's own size to the origin of the DC, with no scaling.
  BitBlt(item->hDC, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // A bitmap can be selected into one DC at a time, so it is taken out again before the DC goes
  // and the next paint can select it.
  SelectObject(memory, old);
  DeleteDC(memory);
}

void CComboBox::GetLBText(int index, std::u16string& text) const {
  const auto length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  // CB_ERR is negative and means there is no such item.
  if (length < 0) {
    text.clear();
    return;
  }
  // The control also writes a terminating NUL: a text of 3 characters needs 4 here and is cut back
  // to 3 below.
  text.assign(static_cast<std::size_t>(length) + 1, u'\0');
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
}

HTREEITEM CTreeCtrl::InsertItem(LPCWSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTW insert;
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  // The structure serves reading and writing alike, hence the non-const pointer; inserting just
  // reads the text.
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  return InsertItem(&insert);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMW info;
  info.mask = TVIF_PARAM;
  info.hItem = item;
  // 0 means either that the item could not be read or that its data is 0.
  return GetItem(&info) ? static_cast<DWORD_PTR>(info.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMW info;
  // Fields outside the mask are left as they are, so text and images survive.
  info.mask = TVIF_PARAM;
  info.hItem = item;
  info.lParam = static_cast<LPARAM>(data);
  return SetItem(&info);
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  TVITEMW info;
  info.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  info.hItem = item;
  info.iImage = image;
  info.iSelectedImage = selectedImage;
  return SetItem(&info);
}

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  auto item = reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  // The flags tell which part of the control was hit, even when no item was.
  if (flags) *flags = info.flags;
  return item;
}

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(TOOLBARCLASSNAMEW, u"", style, rect, parent, id);
}
