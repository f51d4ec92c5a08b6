/*
 * Keeps the table of window classes that the window manager holds. Registration checks the
 * caller's description, turns it into a record of its own and appends it with an atom from a
 * shared counter. Lookup, removal and registration take the manager's lock for their whole run, so
 * the duplicate check and the insertion act as one step. Names match through a lower-cased key,
 * while the spelling first given is kept for GetClassNameW.
 */
#include "platform/user/window_class.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"

using namespace ombrix::user::detail;

namespace {

// Expects a source that passed Valid, since the name is read without a check. Name and key are
// copies, so the caller's string need not outlive the call.
std::shared_ptr<WindowClass> MakeClass(const WNDCLASSEXW& source, bool system) {
  auto windowClass = std::make_shared<WindowClass>();
  windowClass->name = source.lpszClassName;
  windowClass->key = ToLower(windowClass->name);
  windowClass->instance = system ? nullptr : source.hInstance;
  windowClass->system = system;
  windowClass->style = source.style;
  windowClass->proc = source.lpfnWndProc;
  windowClass->windowExtra = std::max(source.cbWndExtra, 0);
  windowClass->background = source.hbrBackground;
  windowClass->cursor = source.hCursor;
  windowClass->icon = source.hIcon;
  return windowClass;
}

// The order of the tests matters: the first character is read last, once null and atom values,
// which point to no text, are ruled out.
bool Valid(const WNDCLASSEXW* source) {
  return source && source->lpszClassName && !IS_INTRESOURCE(source->lpszClassName) && source->lpfnWndProc &&
         source->cbWndExtra >= 0 && source->lpszClassName[0];
}

}  // namespace

namespace ombrix::user {

void RegisterSystemClass(const WNDCLASSEXW& windowClass) {
  if (!Valid(&windowClass)) return;
  auto& manager = Manager();
  auto guard = manager.Lock();
  auto replacement = MakeClass(windowClass, true);
  for (auto& existing : manager.classes) {
    if (existing->system && existing->key == replacement->key) {
      // The new record takes over the old atom and table position, so an atom obtained earlier
      // still finds the class.
      replacement->atom = existing->atom;
      existing = replacement;
      return;
    }
  }
  replacement->atom = manager.nextAtom++;
  manager.classes.push_back(replacement);
}

}  // namespace ombrix::user

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  if (!Valid(lpwcx)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& manager = Manager();
  auto guard = manager.Lock();
  auto windowClass = MakeClass(*lpwcx, false);
  // A clash needs the same key and the same module. A module may therefore register "button"
  // beside the platform's "Button".
  bool exists = std::any_of(manager.classes.begin(), manager.classes.end(), [&](const auto& existing) {
    return !existing->system && existing->key == windowClass->key && existing->instance == windowClass->instance;
  });
  if (exists) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  windowClass->atom = manager.nextAtom++;
  manager.classes.push_back(windowClass);
  return windowClass->atom;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  auto found = std::find_if(manager.classes.begin(), manager.classes.end(), [&](const auto& existing) {
    // Platform classes cannot be removed here; they and a null name end in
    // ERROR_CLASS_DOES_NOT_EXIST.
    if (existing->system || existing->instance != hInstance || !lpClassName) return false;
    if (IS_INTRESOURCE(lpClassName)) return existing->atom == reinterpret_cast<ULONG_PTR>(lpClassName);
    return existing->key == ToLower(lpClassName);
  });
  if (found == manager.classes.end()) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if ((*found)->windowCount > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  manager.classes.erase(found);
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  auto windowClass = manager.FindClass(lpszClass, hInstance);
  if (!windowClass || !lpwcx) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  lpwcx->style = windowClass->style;
  lpwcx->lpfnWndProc = windowClass->proc;
  lpwcx->cbClsExtra = 0;
  lpwcx->cbWndExtra = windowClass->windowExtra;
  lpwcx->hInstance = windowClass->instance;
  lpwcx->hIcon = windowClass->icon;
  lpwcx->hCursor = windowClass->cursor;
  lpwcx->hbrBackground = windowClass->background;
  // Hands back the caller's own pointer, which stays an atom if one was passed.
  lpwcx->lpszClassName = lpszClass;
  return windowClass->atom;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!lpClassName || nMaxCount <= 0) return 0;
  const std::u16string& name = window->windowClass->name;
  // One place is reserved for the terminator: "Button" with nMaxCount 4 gives "But" and answers 3.
  int length = std::min(static_cast<int>(name.size()), nMaxCount - 1);
  std::copy_n(name.begin(), length, lpClassName);
  lpClassName[length] = 0;
  return length;
}
