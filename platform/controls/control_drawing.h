// What the controls share when they paint: the colours and brush their parent chooses
// (WM_CTLCOLOR*), the font they were given (WM_SETFONT) and a paint scope.
#pragma once

#include "platform/base/types.h"
#include "platform/user/paint.h"

namespace ombrix::controls {

// Sends the colour message to the control's parent (falls back to the default colours when
// the parent answers no brush) and answers the brush to fill with.
HBRUSH ControlColorBrush(HWND control, HDC dc, UINT message);
// The font a control draws with: the one it was given, else the dialog font of the system.
HFONT ControlFont(HFONT given);

// BeginPaint / EndPaint, with the control's font selected; the context restores itself.
class PaintScope {
 public:
  PaintScope(HWND window, HFONT font);
  ~PaintScope();
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return m_dc; }
  const RECT& client() const { return m_client; }

 private:
  HWND m_window;
  HDC m_dc;
  RECT m_client;
  int m_saved = 0;
  PAINTSTRUCT m_paint;
};

}  // namespace ombrix::controls
