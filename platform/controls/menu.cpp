/*
 * Keeps menus in a handle table and implements the calls that build, search, change and destroy
 * them. An item refers to its submenu by handle, so a tree is walked by looking up each level
 * again. Calls aimed at one item go through Locate, which turns a position or command id into a
 * Location, and then work on that item in place; new items are made by ItemFromFlags or filled by
 * SetMenuItemInfoW and placed by Insert. A menu owns the submenus its items hold: destroying it
 * destroys them, while RemoveMenu only detaches.
 */
#include "platform/controls/menu.h"

#include <algorithm>
#include <functional>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/controls/menu_items.h"
#include "platform/gdi/handle_table.h"

using ombrix::controls::FindMenu;
using ombrix::controls::Menu;
using ombrix::controls::MenuItem;

namespace {

ombrix::gdi::HandleTable<Menu>& Menus() {
  static ombrix::gdi::HandleTable<Menu> table(0x40000);
  return table;
}

HMENU NewMenu(bool popup) {
  auto menu = std::make_shared<Menu>();
  menu->popup = popup;
  return Menus().add<HMENU>(menu);
}

// Shares ownership of the menu, so it stays valid even if the handle is destroyed meanwhile. The
// pointer from item() is good only until items are inserted or erased.
struct Location {
  std::shared_ptr<Menu> menu;
  std::size_t index = 0;
  MenuItem* item() const { return &menu->items[index]; }
};

// By position in this menu, or by command id in this menu and then its submenus, depth first.
bool Locate(HMENU handle, UINT item, bool byPosition, Location& out) {
  // An unknown handle and a missing item both answer false, and out is written only on success.
  auto menu = FindMenu(handle);
  if (!menu) return false;
  if (byPosition) {
    if (item >= menu->items.size()) return false;
    out = {menu, item};
    return true;
  }
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& candidate = menu->items[i];
    if (candidate.submenu) {
      // The submenu's contents are searched before the item that opens it, so a command inside
      // wins over the same id on the item itself.
      if (Locate(candidate.submenu, item, false, out)) return true;
      if (candidate.id == item) {
        out = {menu, i};
        return true;
      }
    } else if (candidate.id == item && !(candidate.type & MFT_SEPARATOR)) {
      // Separators are passed over because their id is normally 0 and would otherwise answer a
      // search for command 0.
      out = {menu, i};
      return true;
    }
  }
  return false;
}

// Splits one flag word into type and state. MF_POPUP and MF_BYPOSITION are in neither mask: the
// first only decides whether item is a submenu handle or a command id, so MF_POPUP | MF_GRAYED
// (0x11) gives type 0, state 0x1 and a submenu.
MenuItem ItemFromFlags(UINT flags, UINT_PTR item, LPCWSTR text) {
  MenuItem made;
  made.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MFT_RADIOCHECK);
  made.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  if (flags & MF_POPUP) made.submenu = reinterpret_cast<HMENU>(item);
  else made.id = static_cast<UINT>(item);
  // With MF_BITMAP the text argument is really a bitmap handle and must not be read as a string.
  if (flags & MF_BITMAP) made.bitmap = reinterpret_cast<HBITMAP>(const_cast<WCHAR*>(text));
  else if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW)) && text) made.text = text;
  return made;
}

// By command, the new item goes in front of the one found, which may lie in a submenu. The item's
// own submenu must be a live menu, or nothing is inserted.
bool Insert(HMENU handle, UINT position, bool byPosition, MenuItem item) {
  if (item.submenu && !FindMenu(item.submenu)) return false;
  if (byPosition || position == static_cast<UINT>(-1)) {
    auto menu = FindMenu(handle);
    if (!menu) return false;
    // Positions past the end append; -1 becomes the largest UINT and so lands there too.
    const std::size_t at = std::min<std::size_t>(position, menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<long>(at), std::move(item));
    return true;
  }
  Location where;
  if (!Locate(handle, position, false, where)) return false;
  where.menu->items.insert(where.menu->items.begin() + static_cast<long>(where.index), std::move(item));
  return true;
}

void Destroy(HMENU handle) {
  // The handle leaves the table before the submenus are visited, so a menu reached a second time,
  // even through a cycle, stops at the null check. The shared pointer keeps the items alive for
  // the loop.
  auto menu = Menus().remove(handle);
  if (!menu) return;
  for (const MenuItem& item : menu->items)
    if (item.submenu) Destroy(item.submenu);
}

// MF_POPUP is not stored with the item but derived here from its submenu.
UINT StateFlags(const MenuItem& item) { return item.state | item.type | (item.submenu ? MF_POPUP : 0); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

namespace ombrix::controls {

std::shared_ptr<Menu> FindMenu(HMENU menu) { return Menus().find(menu); }

}  // namespace ombrix::controls

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!FindMenu(menu)) return Fail(ERROR_INVALID_MENU_HANDLE);
  Destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  return Insert(menu, static_cast<UINT>(-1), true, ItemFromFlags(flags, item, text)) ? TRUE : Fail(ERROR_INVALID_MENU_HANDLE);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return Insert(menu, position, flags & MF_BYPOSITION, ItemFromFlags(flags, item, text)) ? TRUE : Fail(ERROR_INVALID_MENU_HANDLE);
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  Location where;
  if (!Locate(menu, position, flags & MF_BYPOSITION, where)) return Fail(ERROR_INVALID_MENU_HANDLE);
  MenuItem replacement = ItemFromFlags(flags, item, text);
  // A submenu that the item no longer holds is destroyed, as the item owned it.
  if (where.item()->submenu && where.item()->submenu != replacement.submenu) Destroy(where.item()->submenu);
  // ItemFromFlags leaves data at 0, so the old value is carried over; type, state, id or submenu,
  // bitmap and text are all replaced.
  replacement.data = where.item()->data;
  *where.item() = std::move(replacement);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  // A submenu of the removed item stays in the table without an owner, so the caller has to attach
  // it elsewhere or pass it to DestroyMenu.
  Location where;
  if (!Locate(menu, position, flags & MF_BYPOSITION, where)) return Fail(ERROR_INVALID_MENU_HANDLE);
  where.menu->items.erase(where.menu->items.begin() + static_cast<long>(where.index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  Location where;
  if (!Locate(menu, position, flags & MF_BYPOSITION, where)) return Fail(ERROR_INVALID_MENU_HANDLE);
  // Erasing the item drops its handle to the submenu, so the submenu is destroyed with it here.
  if (HMENU submenu = where.item()->submenu) Destroy(submenu);
  where.menu->items.erase(where.menu->items.begin() + static_cast<long>(where.index));
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT position, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
  MenuItem item;
  // A blank item goes in first and SetMenuItemInfoW then fills it, so the fMask rules live in one
  // place. If filling fails, the blank is erased again.
  if (!Insert(menu, position, byPosition, item)) return Fail(ERROR_INVALID_MENU_HANDLE);
  Location where;
  // The size used below already counts the blank: in a menu of 3, position 10 puts it at index 3,
  // and min(10, 4 - 1) finds it there.
  auto target = FindMenu(menu);
  // Find the blank item again: by position it is where it went; by command the search is
  // by the item in front of which it was put.
  if (byPosition || position == static_cast<UINT>(-1)) {
    where = {target, std::min<std::size_t>(position, target->items.size() - 1)};
  } else {
    Location before;
    Locate(menu, position, false, before);
    where = {before.menu, before.index - 1};
  }
  if (!SetMenuItemInfoW(menu, static_cast<UINT>(where.index), TRUE, info)) {
    where.menu->items.erase(where.menu->items.begin() + static_cast<long>(where.index));
    return FALSE;
  }
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  if (!info || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
  Location where;
  if (!Locate(menu, item, byPosition, where)) return Fail(ERROR_INVALID_MENU_HANDLE);
  const MenuItem& found = *where.item();
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = found.type;
  if (info->fMask & MIIM_STATE) info->fState = found.state;
  if (info->fMask & MIIM_ID) info->wID = found.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = found.submenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = found.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = found.bitmap;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    const UINT length = static_cast<UINT>(found.text.size());
    // Testing cch for 0 here also keeps cch - 1 below from wrapping to a huge count. For a text of
    // 5 and cch 4, 3 characters and the NUL are written and cch becomes 3.
    if (!info->dwTypeData || info->cch == 0) {
      info->cch = length;
    } else {
      const UINT copied = std::min(length, info->cch - 1);
      std::copy_n(found.text.data(), copied, info->dwTypeData);
      info->dwTypeData[copied] = 0;
      info->cch = copied;
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  if (!info || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
  Location where;
  if (!Locate(menu, item, byPosition, where)) return Fail(ERROR_INVALID_MENU_HANDLE);
  // The last check before anything is written, so a failed call leaves the item unchanged.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && !FindMenu(info->hSubMenu)) return Fail(ERROR_INVALID_MENU_HANDLE);
  MenuItem& target = *where.item();
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) target.type = info->fType;
  // Replaces the whole state, unlike EnableMenuItem and CheckMenuItem, which touch only their own
  // bits.
  if (info->fMask & MIIM_STATE) target.state = info->fState;
  if (info->fMask & MIIM_ID) target.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) target.submenu = info->hSubMenu;
  if (info->fMask & MIIM_DATA) target.data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP) target.bitmap = info->hbmpItem;
  // MIIM_TYPE covers type and text together, but for separators, bitmaps and owner-drawn items
  // dwTypeData is not taken as a string. MIIM_STRING sets the text whatever the type; a null
  // dwTypeData clears it.
  const bool textType = (info->fMask & MIIM_TYPE) && !(info->fType & (MFT_SEPARATOR | MFT_BITMAP | MFT_OWNERDRAW));
  if ((info->fMask & MIIM_STRING) || textType) target.text = info->dwTypeData ? info->dwTypeData : u"";
  return TRUE;
}

DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Location where;
  if (!Locate(menu, item, enable & MF_BYPOSITION, where)) return static_cast<DWORD>(-1);
  MenuItem& target = *where.item();
  const DWORD previous = target.state & (MF_GRAYED | MF_DISABLED);
  // Both bits are cleared before the requested ones are set, so MF_ENABLED, which is 0, enables.
  // State 0x9 (checked, grayed) with MF_DISABLED becomes 0xA and answers 0x1.
  target.state = (target.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Location where;
  if (!Locate(menu, item, check & MF_BYPOSITION, where)) return static_cast<DWORD>(-1);
  MenuItem& target = *where.item();
  const DWORD previous = target.state & MF_CHECKED;
  target.state = (target.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Location where;
  if (position < 0 || !Locate(menu, static_cast<UINT>(position), true, where)) return nullptr;
  // Null as well for an item that has no submenu.
  return where.item()->submenu;
}

int GetMenuItemCount(HMENU menu) {
  auto found = FindMenu(menu);
  return found ? static_cast<int>(found->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Location where;
  if (position < 0 || !Locate(menu, static_cast<UINT>(position), true, where) || where.item()->submenu)
    return static_cast<UINT>(-1);
  return where.item()->id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Location where;
  if (!Locate(menu, item, flags & MF_BYPOSITION, where)) return static_cast<UINT>(-1);
  const MenuItem& found = *where.item();
  UINT state = StateFlags(found);
  // Only the low byte of the flags survives, to make room for the count: a grayed submenu item
  // with 3 entries gives 0x11 | 0x300 = 0x311.
  if (found.submenu) state = (state & 0xFF) | (static_cast<UINT>(GetMenuItemCount(found.submenu)) << 8);
  return state;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int max, UINT flags) {
  Location where;
  if (!Locate(menu, item, flags & MF_BYPOSITION, where)) return 0;
  const std::u16string& found = where.item()->text;
  // Without a usable buffer the answer is the full length, not counting the NUL; otherwise it is
  // the number copied, at most max - 1. A missing item and an empty text both answer 0.
  if (!text || max <= 0) return static_cast<int>(found.size());
  const int copied = std::min(static_cast<int>(found.size()), max - 1);
  std::copy_n(found.data(), copied, text);
  text[copied] = 0;
  return copied;
}
