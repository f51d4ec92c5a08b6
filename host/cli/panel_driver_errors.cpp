// Choosing an error in the panel's Source mode as a user does: its node scrolled into view
// and clicked.
#include <cstring>

#include "host/cli/panel_driver.h"
#include "platform/controls/tree_view.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace ombrix::cli {
namespace {

using namespace std::chrono_literals;

constexpr auto kSelectionLimit = 5s;

HTREEITEM NthTopNode(HWND tree, int number) {
  auto node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (int n = 1; node && n < number; ++n)
    node = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)));
  return node;
}

// The middle of the node's text, in the tree's client coordinates.
POINT NodePoint(HWND tree, HTREEITEM node) {
  RECT rect{};
  std::memcpy(static_cast<void*>(&rect), &node, sizeof node);  // the item goes in, its rectangle comes out
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

bool PanelDriver::SelectError(int number) {
  HWND tree = Control(kPanelErrorTree);
  HTREEITEM node = tree && number >= 1 ? NthTopNode(tree, number) : nullptr;
  if (!node) return false;
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node));
  const POINT point = NodePoint(tree, node);
  user::InjectMouse(tree, WM_MOUSEMOVE, point);
  user::InjectMouse(tree, WM_LBUTTONDOWN, point);
  user::InjectMouse(tree, WM_LBUTTONUP, point);
  return Pump(
      [&] { return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) == node; },
      kSelectionLimit);
}

}  // namespace ombrix::cli
