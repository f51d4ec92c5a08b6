/*
 * Tracks which part of a window needs painting and lends out device contexts to paint it with.
 * Invalidation marks the window under the manager's lock; once WM_PAINT is handled, BeginPaint
 * takes over the area, clears the marks and obtains a context, which EndPaint gives back. Messages
 * are sent and the provider is called only after the lock is released, so that both can call back
 * into the window manager.
 */
#include "platform/user/paint.h"

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"

using namespace ombrix::user::detail;

namespace ombrix::user {

void SetDeviceContextProvider(DeviceContextProvider* provider) {
  auto guard = Manager().Lock();
  Manager().dcProvider = provider;
}

}  // namespace ombrix::user

namespace {

// Copies the pointer under the lock and calls through it afterwards. With no provider the null
// answer goes straight to the caller.
HDC Acquire(HWND hwnd, const RECT& clip) {
  ombrix::user::DeviceContextProvider* provider = nullptr;
  {
    auto guard = Manager().Lock();
    provider = Manager().dcProvider;
  }
  return provider ? provider->AcquireWindowDC(hwnd, clip) : nullptr;
}

void Release(HWND hwnd, HDC dc) {
  ombrix::user::DeviceContextProvider* provider = nullptr;
  {
    auto guard = Manager().Lock();
    provider = Manager().dcProvider;
  }
  if (provider && dc) provider->ReleaseWindowDC(hwnd, dc);
}

}  // namespace

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  InvalidateLocked(manager, *window, lpRect, bErase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The update area is one rectangle: validating part of it keeps all of it unless it is covered.
  const RECT& area = window->updateRect;
  // With an update area of (0,0)-(100,50), validating (0,0)-(100,40) changes nothing, while
  // (0,0)-(120,50) covers it and clears both marks.
  bool covers = !lpRect || (lpRect->left <= area.left && lpRect->top <= area.top && lpRect->right >= area.right &&
                            lpRect->bottom >= area.bottom);
  if (covers) {
    window->invalid = false;
    window->erase = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  if (!window) return FALSE;
  // Validation leaves the old rectangle in updateRect, so `invalid` must be tested before that
  // field is read.
  if (lpRect) *lpRect = window->invalid ? window->updateRect : RECT{};
  return window->invalid ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd) {
  bool invalid = false;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* window = manager.Find(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // A hidden window gets no message here and stays invalid.
    invalid = window->invalid && IsVisibleLocked(manager, *window);
  }
  if (invalid) SendMessageW(hWnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags) {
  if (flags & RDW_INVALIDATE) InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(hWnd, lprcUpdate);
  // Comes last so that painting sees the area as the two steps above left it.
  if (flags & RDW_UPDATENOW) UpdateWindow(hWnd);
  return IsWindow(hWnd);
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  if (!lpPaint) return nullptr;
  *lpPaint = PAINTSTRUCT{};
  bool erase = false;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    Window* window = manager.Find(hWnd);
    if (!window) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    lpPaint->rcPaint = window->invalid ? window->updateRect : RECT{};
    erase = window->invalid && window->erase;
    // Cleared before any message goes out, so that an invalidation made while erasing or painting
    // is kept for the next WM_PAINT.
    window->invalid = false;
    window->erase = false;
  }
  lpPaint->hdc = Acquire(hWnd, lpPaint->rcPaint);
  // fErase ends up TRUE only if erasing was requested and the window procedure answered 0, which
  // leaves the background to the painter.
  lpPaint->fErase = erase && !SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0);
  return lpPaint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint) Release(hWnd, lpPaint->hdc);
  return TRUE;
}

HDC GetDC(HWND hWnd) {
  RECT client{};
  // A null window skips the lookup and asks the provider for a context with an empty clip.
  if (hWnd && !GetClientRect(hWnd, &client)) return nullptr;
  return Acquire(hWnd, client);
}

int ReleaseDC(HWND hWnd, HDC hDC) {
  Release(hWnd, hDC);
  return hDC ? 1 : 0;
}
