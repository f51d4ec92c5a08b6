/*
 * Moves GDI handles into and out of their owning objects. Attach refuses a null handle, so a
 * failed load or creation comes back as FALSE, and refuses to replace one already held.
 */
#include "platform/framework/gdi_objects.h"

#include <utility>

#include "platform/framework/resource_handle.h"
#include "platform/gdi/image_loading.h"

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object || m_hObject) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach empties the member before the handle is deleted, so a later call, such as the
  // destructor's, finds nothing to delete.
  return ::DeleteObject(Detach());
}

BOOL CBitmap::LoadBitmap(UINT id) {
  return Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(id))));
}
