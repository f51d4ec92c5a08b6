#include "addon/format/menu_with_strings.h"

#include "platform/base/resource.h"
#include "platform/framework/resource_handle.h"

namespace {

// Separators stay; submenus are walked; a command item takes the string of its id, keeping
// its place, its id and its state.
int ReplaceTexts(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  if (count < 0) return 0;
  for (int position = 0; position < count; ++position) {
    if (HMENU submenu = GetSubMenu(menu, position)) {
      if (!ReplaceTexts(submenu)) return 0;
      continue;
    }
    const UINT id = GetMenuItemID(menu, position);
    if (id == 0) continue;
    WCHAR text[256];
    if (LoadStringW(AfxGetResourceHandle(), id, text, 256) <= 0) continue;
    MENUITEMINFOW item;
    item.fMask = MIIM_STRING;
    item.dwTypeData = text;
    if (!SetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &item)) return 0;
  }
  return 1;
}

}  // namespace

int LoadMenuWithStrings(CMenu& menu, UINT menuId) {
  if (!menu.LoadMenu(menuId)) return 0;
  return ReplaceTexts(menu.m_hMenu);
}
