/*
 * Collects the calling thread's top-level windows that owner owns, then destroys them in a second
 * pass, so that the window list does not change during the enumeration.
 */
#include "host/browser/owned_popups.h"

#include <vector>

#include "platform/base/thread.h"
#include "platform/user/window.h"
#include "platform/user/window_tree.h"

namespace ombrix::host {

void DestroyOwnedPopups(HWND owner) {
  struct Search {
    HWND owner;
    std::vector<HWND> found;
  } search{owner, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (GetWindow(window, GW_OWNER) == search->owner) search->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  for (HWND popup : search.found) {
    // Destroying one pop-up can take others with it, such as those it owns.
    if (IsWindow(popup)) DestroyWindow(popup);
  }
}

}  // namespace ombrix::host
