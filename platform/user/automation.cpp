/*
 * Finds windows by query, waits for them to appear or vanish, reads their text and drives them
 * with injected input. Searches hold the window manager's lock for the whole tree walk, and waits
 * sleep on its tree-changed signal. The input functions take no lock here and pass their work to
 * the user input calls.
 */
#include "platform/user/automation.h"

#include "platform/user/detail/window_manager.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"

using namespace ombrix::user::detail;

namespace ombrix::automation {

namespace {

// Conditions left unset match any window; those set must all hold. The class is compared in lower
// case, the text exactly.
bool Matches(WindowManager& manager, const Window& window, const WindowQuery& query) {
  if (query.className && window.windowClass->key != ToLower(*query.className)) return false;
  if (query.id && static_cast<int>(window.id) != *query.id) return false;
  if (query.text) {
    // A text shorter than the wanted prefix fails: "Sa" does not match "Save", but "Save as" does.
    bool prefix = window.text.compare(0, query.text->size(), *query.text) == 0;
    if (query.textPrefix ? !prefix : window.text != *query.text) return false;
  }
  return !query.visibleOnly || IsVisibleLocked(manager, window);
}

// Depth first, a window before its children, and the starting window itself is never tested. A
// window being destroyed is skipped with its whole subtree; one that merely fails the query is
// still searched.
HWND Search(WindowManager& manager, const Window& parent, const WindowQuery& query) {
  for (HWND child : parent.children) {
    Window* window = manager.Find(child);
    if (!window || window->destroying) continue;
    if (Matches(manager, *window, query)) return child;
    if (HWND found = Search(manager, *window, query)) return found;
  }
  return nullptr;
}

HWND FindLocked(WindowManager& manager, const WindowQuery& query, HWND ancestor) {
  Window* root = manager.Find(ancestor ? ancestor : manager.desktop);
  return root ? Search(manager, *root, query) : nullptr;
}

}  // namespace

HWND FindWindowMatching(const WindowQuery& query, HWND ancestor) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  return FindLocked(manager, query, ancestor);
}

HWND WaitForWindow(const WindowQuery& query, DWORD timeoutMs, HWND ancestor) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  HWND found = nullptr;
  // The search runs before any sleep, so a window already there is returned at once, and it runs
  // again after each wake-up.
  manager.TreeChangedSignal().wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    found = FindLocked(manager, query, ancestor);
    return found != nullptr;
  });
  return found;
}

bool WaitForWindowGone(HWND window, DWORD timeoutMs) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  // A handle the manager does not know counts as gone, so the wait ends at once for one that never
  // existed.
  return manager.TreeChangedSignal().wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                              [&] { return manager.Find(window) == nullptr; });
}

std::u16string ReadText(HWND window) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* found = manager.Find(window);
  // Copied under the lock. An unknown window and one without text both give an empty string.
  return found ? found->text : std::u16string();
}

bool Click(HWND window) {
  RECT client;
  if (!GetClientRect(window, &client)) return false;
  // A client rectangle starts at 0,0, so halving its far corner gives the middle: 200 by 50 gives
  // 100,25.
  POINT middle{client.right / 2, client.bottom / 2};
  // Each step is sent only if the one before succeeded, so a refused press is not followed by a
  // release.
  return user::InjectMouse(window, WM_MOUSEMOVE, middle) && user::InjectMouse(window, WM_LBUTTONDOWN, middle) &&
         user::InjectMouse(window, WM_LBUTTONUP, middle);
}

bool TypeText(HWND window, std::u16string_view text) { return user::InjectText(window, text); }

bool PressKey(HWND window, WORD virtualKey) {
  return user::InjectKey(window, virtualKey, true) && user::InjectKey(window, virtualKey, false);
}

}  // namespace ombrix::automation
