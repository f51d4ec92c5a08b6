// CMenu: a menu handle (owned once loaded or created) and the menu calls on it.
#pragma once

#include "platform/base/types.h"
#include "platform/controls/menu.h"
#include "platform/controls/popup_menu.h"

class CWnd;

class CMenu {
 public:
  CMenu() = default;
  // Windows destroys a menu assigned to a window along with that window, so Detach the object once
  // it has been handed over.
  virtual ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  // A temporary object for a handle that stays owned elsewhere (valid for the thread).
  static CMenu* FromHandle(HMENU menu);
  BOOL Attach(HMENU menu);
  HMENU Detach();
  // From the framework's resource module.
  BOOL LoadMenu(UINT id);
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL DestroyMenu();
  // The submenu still belongs to its parent menu, hence the temporary object. Null if the item
  // opens no submenu.
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  // Returns -1 on failure.
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  // An item that opens a submenu has no command id and answers 0xFFFFFFFF.
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  // Returns 0xFFFFFFFF if the item does not exist. For a submenu the low byte holds the flags and
  // the high byte the number of its items.
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  // The size max includes the terminating null; a null text only asks for the length.
  int GetMenuStringW(UINT item, LPWSTR text, int max, UINT flags) const { return ::GetMenuStringW(m_hMenu, item, text, max, flags); }
  // The caller sets cbSize and fMask in info first. Here byPosition comes last, while the API
  // takes it before info.
  BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOW info, BOOL byPosition = FALSE) const {
    return ::GetMenuItemInfoW(m_hMenu, item, byPosition, info);
  }
  BOOL SetMenuItemInfo(UINT item, LPCMENUITEMINFOW info, BOOL byPosition = FALSE) {
    return ::SetMenuItemInfoW(m_hMenu, item, byPosition, info);
  }
  // With MF_POPUP, id is the submenu's handle, which the parent menu then destroys; Detach it from
  // its own CMenu.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return ::AppendMenuW(m_hMenu, flags, id, text); }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) {
    return ::ModifyMenuW(m_hMenu, position, flags, id, text);
  }
  // Returns the item's previous state, or 0xFFFFFFFF if there is no such item.
  UINT EnableMenuItem(UINT item, UINT enable) { return ::EnableMenuItem(m_hMenu, item, enable); }
  UINT CheckMenuItem(UINT item, UINT check) { return ::CheckMenuItem(m_hMenu, item, check); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr) const;
};
