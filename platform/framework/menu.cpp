/*
 * Manages menu handles for CMenu: owned ones come in through Attach and are destroyed with the
 * object, while FromHandle lends out temporary objects that never destroy theirs.
 */
#include "platform/framework/menu.h"

#include <map>
#include <memory>
#include <utility>

#include "platform/framework/resource_handle.h"
#include "platform/framework/wnd.h"

namespace {

// A temporary object does not own its menu.
class TemporaryMenu : public CMenu {
 public:
  // Runs before the base destructor, whose DestroyMenu then finds no handle and leaves the menu
  // alone.
  ~TemporaryMenu() override { Detach(); }
};

}  // namespace

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  thread_local std::map<HMENU, std::unique_ptr<TemporaryMenu>> temporaries;
  // One object per handle and thread, so repeated calls give the same pointer.
  auto& slot = temporaries[menu];
  if (!slot) slot = std::make_unique<TemporaryMenu>();
  // Set on each call, because a caller may have detached the temporary object earlier.
  slot->m_hMenu = menu;
  return slot.get();
}

BOOL CMenu::Attach(HMENU menu) {
  if (!menu || m_hMenu) return FALSE;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() { return std::exchange(m_hMenu, nullptr); }

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(id)))); }

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) const {
  // With TPM_RETURNCMD in flags the result is the chosen command's id, or 0 if none was chosen,
  // rather than success or failure.
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
