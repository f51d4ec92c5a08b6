/*
 * Mouse messages set the state from which DrawItem picks a frame. The first move requests hover
 * and leave notices, hover turns the highlight on, and leave clears both flags so that the next
 * move makes a new request. Until LoadFrames has attached a bitmap, nothing is drawn.
 */
#include "addon/panel/hover_button.h"

#include "platform/framework/resource_handle.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/image_loading.h"
#include "platform/gdi/objects.h"
#include "platform/controls/owner_draw.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window_position.h"

BEGIN_MESSAGE_MAP(CHoverButton, CBitmapButton)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEHOVER()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

BOOL CHoverButton::LoadFrames(UINT bitmapId) {
  HANDLE image = LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(bitmapId)), IMAGE_BITMAP, 0, 0,
                            LR_LOADMAP3DCOLORS);
  if (!image || !m_image.Attach(image)) return FALSE;
  BITMAP info{};
  m_image.GetBitmap(&info);
  // The strip is cut into equal widths: 66 pixels give frames of 22, starting at 0, 22 and 44.
  m_nFrameWidth = info.bmWidth / 3;
  m_nFrameHeight = info.bmHeight;
  return SetWindowPos(nullptr, 0, 0, m_nFrameWidth, m_nFrameHeight, SWP_NOMOVE | SWP_NOZORDER);
}

void CHoverButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || !m_image.GetSafeHandle()) return;
  // The strip's order is normal, pressed, hovered; pressed wins while the mouse is also over the
  // button.
  const int frame = (item->itemState & ODS_SELECTED) ? 1 : (m_bHover ? 2 : 0);
  HDC source = CreateCompatibleDC(item->hDC);
  HGDIOBJ previous = SelectObject(source, m_image.GetSafeHandle());
  BitBlt(item->hDC, 0, 0, m_nFrameWidth, m_nFrameHeight, source, frame * m_nFrameWidth, 0, SRCCOPY);
  // The bitmap has to be out of the memory DC before the DC goes, as m_image keeps it for the next
  // drawing.
  SelectObject(source, previous);
  DeleteDC(source);
}

void CHoverButton::OnMouseMove(UINT, CPoint) {
  if (!m_bTracking) {
    TRACKMOUSEEVENT request{};
    request.cbSize = sizeof request;
    request.dwFlags = TME_HOVER | TME_LEAVE;
    request.hwndTrack = m_hWnd;
    request.dwHoverTime = 1;
    // If the request fails the flag stays false, and the next move tries again.
    m_bTracking = _TrackMouseEvent(&request) != FALSE;
  }
  Default();
}

void CHoverButton::OnMouseHover(UINT, CPoint) {
  m_bHover = true;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CHoverButton::OnMouseLeave() {
  m_bTracking = false;
  m_bHover = false;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}
