/*
 * Picks the brush and font a control paints with, and wraps its painting in a scope whose
 * constructor prepares the device context and whose destructor puts it back.
 */
#include "platform/controls/control_drawing.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::controls {

HBRUSH ControlColorBrush(HWND control, HDC dc, UINT message) {
  HWND parent = GetParent(control);
  auto brush = reinterpret_cast<HBRUSH>(
      parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)) : 0);
  // A control without a parent also lands here, since its answer counts as 0.
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), 0));
  return brush;
}

HFONT ControlFont(HFONT given) {
  return given && GetObjectType(given) == OBJ_FONT ? given : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

PaintScope::PaintScope(HWND window, HFONT font) : m_window(window) {
  m_dc = BeginPaint(window, &m_paint);
  GetClientRect(window, &m_client);
  if (m_dc) {
    m_saved = SaveDC(m_dc);
    SelectObject(m_dc, ControlFont(font));
  }
}

PaintScope::~PaintScope() {
  // Restoring has to come before EndPaint, which gives the context up.
  if (m_dc) RestoreDC(m_dc, m_saved);
  EndPaint(m_window, &m_paint);
}

}  // namespace ombrix::controls
