/*
 * Searches the windows below a parent, depth first, for the first one of class Shell DocObject
 * View.
 */
#include "addon/browser/doc_object_view.h"

#include <string_view>

#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"

namespace {
constexpr int kMaxChildren = 101;
constexpr std::u16string_view kDocObjectViewClass = u"Shell DocObject View";
}  // namespace

HWND FindDocObjectView(HWND parent) {
  int examined = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // The limit applies to each level separately: a 102nd sibling ends that level's search with
    // null.
    if (++examined > kMaxChildren) return nullptr;
    // Room for 28 characters and a terminator; the wanted name has 20, so a longer name cut short
    // cannot match.
    WCHAR name[29] = {};
    const int length = GetClassNameW(child, name, 29);
    if (std::u16string_view(name, length > 0 ? length : 0) == kDocObjectViewClass) return child;
    if (HWND found = FindDocObjectView(child)) return found;
  }
  return nullptr;
}
