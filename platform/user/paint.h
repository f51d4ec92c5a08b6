// Invalidation and painting. A window with an invalid area gets WM_PAINT when its thread's
// queue holds nothing else; BeginPaint validates it. The device contexts come from the drawing
// layer, which registers a DeviceContextProvider; without one, GetDC and BeginPaint answer a
// null HDC and painting still validates.
#pragma once

#include "platform/base/types.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;

// nullptr invalidates the whole client area. Invalid areas are kept as one bounding rectangle.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
BOOL ValidateRect(HWND hWnd, const RECT* lpRect);
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
// Sends WM_PAINT at once when the window is invalid.
BOOL UpdateWindow(HWND hWnd);
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
// Sends WM_ERASEBKGND first when the invalidation asked for it.
HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);

namespace ombrix::user {

// Implemented by the drawing layer: a device context for a window's client area (clipped to
// `clip`, in client coordinates), and its release.
class DeviceContextProvider {
 public:
  virtual HDC AcquireWindowDC(HWND window, const RECT& clip) = 0;
  virtual void ReleaseWindowDC(HWND window, HDC dc) = 0;

 protected:
  ~DeviceContextProvider() = default;
};

// The provider must outlive every window; nullptr removes it.
void SetDeviceContextProvider(DeviceContextProvider* provider);

}  // namespace ombrix::user
