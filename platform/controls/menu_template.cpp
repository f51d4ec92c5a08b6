/*
 * Builds a live menu from a binary MENU template: the parser turns the bytes into a tree of item
 * templates, and AppendItems replays that tree through the public menu calls, one recursion per
 * submenu level.
 */
#include "platform/base/menu_template.h"

#include <span>

#include "platform/controls/menu.h"

namespace {

using ombrix::resources::MenuItemTemplate;

void AppendItems(HMENU menu, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& item : items) {
    if (item.flags & ombrix::resources::kMenuSeparator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.flags & MF_POPUP) {
      HMENU submenu = CreatePopupMenu();
      AppendItems(submenu, item.children);
      // Attaching hands the submenu to its parent, which destroys it along with itself.
      AppendMenuW(menu, item.flags, reinterpret_cast<UINT_PTR>(submenu), item.text.c_str());
    } else {
      AppendMenuW(menu, item.flags, item.id, item.text.c_str());
    }
  }
}

}  // namespace

namespace ombrix::controls {

HMENU LoadMenuFromTemplate(const void* menuTemplate, std::size_t size) {
  if (!menuTemplate) return nullptr;
  const auto parsed = ombrix::resources::ParseMenuTemplate(std::span(static_cast<const BYTE*>(menuTemplate), size));
  // Checked before any menu is created, so a failed parse leaves nothing to destroy.
  if (!parsed || parsed->items.empty()) return nullptr;
  HMENU menu = CreateMenu();
  AppendItems(menu, parsed->items);
  return menu;
}

}  // namespace ombrix::controls

// No size is given, so reading is bounded at 1 << 20 = 1,048,576 bytes.
HMENU LoadMenuIndirectW(const void* menuTemplate) {
  // The caller vouches for the template; it is read until its last MF_END.
  return ombrix::controls::LoadMenuFromTemplate(menuTemplate, static_cast<std::size_t>(1) << 20);
}
