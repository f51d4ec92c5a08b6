/*
 * Offers a fixed table of system cursors, whose entries' addresses serve as handles, and remembers
 * per thread which one is shown. LoadCursorW turns an id into a handle, and SetCursor accepts only
 * such handles or null. The mouse position comes from the window manager's record.
 */
#include "platform/user/cursor.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/desktop_observer.h"
#include "platform/user/detail/window_manager.h"

namespace {

using ombrix::kernel::FailWith;

struct SystemCursor {
  WORD id;
};

// One entry per system cursor; a handle is the address of its entry.
constexpr std::array<SystemCursor, 14> kSystemCursors{{{32512}, {32513}, {32514}, {32515}, {32516}, {32642}, {32643},
                                                       {32644}, {32645}, {32646}, {32648}, {32649}, {32650}, {32651}}};

HCURSOR HandleOf(const SystemCursor& cursor) { return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&cursor)); }

// Compares addresses without reading through the handle, so a stray value is rejected rather than
// dereferenced.
bool IsCursor(HCURSOR handle) {
  return std::any_of(kSystemCursors.begin(), kSystemCursors.end(), [handle](const SystemCursor& c) { return HandleOf(c) == handle; });
}

thread_local HCURSOR t_shown = nullptr;

}  // namespace

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
  // Only integer ids are looked up, so a name given as a string fails here before it could be
  // taken for a number.
  if (hInstance || !IS_INTRESOURCE(lpCursorName)) return FailWith<HCURSOR>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
  for (const SystemCursor& cursor : kSystemCursors)
    if (cursor.id == id) return HandleOf(cursor);
  return FailWith<HCURSOR>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
}

HCURSOR SetCursor(HCURSOR hCursor) {
  if (hCursor && !IsCursor(hCursor)) return FailWith<HCURSOR>(ERROR_INVALID_CURSOR_HANDLE, nullptr);
  // The observer hears only of real changes; setting the cursor already shown is silent.
  if (hCursor != t_shown)
    if (auto* observer = ombrix::user::CurrentDesktopObserver()) observer->CursorChanged(hCursor);
  return std::exchange(t_shown, hCursor);
}

HCURSOR GetCursor() { return t_shown; }

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FailWith<BOOL>(ERROR_INVALID_PARAMETER, FALSE);
  auto& manager = ombrix::user::detail::Manager();
  // The lock keeps input on another thread from changing the position halfway through the copy.
  auto guard = manager.Lock();
  *lpPoint = manager.mouseScreen;
  return TRUE;
}
