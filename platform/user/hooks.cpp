/*
 * Keeps the hook chain and calls it one procedure at a time. CallHooks starts only the newest hook
 * that applies to the current thread; older ones run only if that procedure calls CallNextHookEx.
 * The chain is searched under the lock, but the procedure is called after its release, because it
 * may call back into the window manager.
 */
#include "platform/user/hooks.h"

#include <algorithm>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"

using namespace ombrix::user::detail;

namespace {

bool AppliesHere(const Hook& hook, int type, DWORD threadId) {
  return hook.type == type && (hook.threadId == 0 || hook.threadId == threadId);
}

// The first hook of the chain after `position`, or nullptr.
HOOKPROC NextProc(WindowManager& manager, std::vector<Hook>::const_iterator position, int type) {
  DWORD threadId = CurrentThreadId();
  auto next = std::find_if(position, manager.hooks.cend(),
                           [&](const Hook& hook) { return AppliesHere(hook, type, threadId); });
  return next == manager.hooks.cend() ? nullptr : next->proc;
}

}  // namespace

namespace ombrix::user::detail {

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam) {
  HOOKPROC proc = nullptr;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    proc = NextProc(manager, manager.hooks.cbegin(), type);
  }
  return proc ? proc(code, wParam, lParam) : 0;
}

}  // namespace ombrix::user::detail

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  if (idHook != WH_CBT) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  auto& manager = Manager();
  auto guard = manager.Lock();
  // Creates the caller's queue if it has none yet, so that a thread can hook itself before its
  // first message call.
  if (dwThreadId == CurrentThreadId()) manager.CurrentQueue();
  if (!lpfn || (dwThreadId && !manager.QueueOf(dwThreadId))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The counter is raised before use: from 0x100 the first handle is 0x104, the next 0x108. It is
  // not lowered on removal, so an old handle does not name a newer hook.
  auto handle = reinterpret_cast<HHOOK>(manager.nextHook += 4);
  // Inserting at the front makes the newest hook run first.
  manager.hooks.insert(manager.hooks.begin(), Hook{handle, idHook, lpfn, dwThreadId});
  return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  if (!std::erase_if(manager.hooks, [hhk](const Hook& hook) { return hook.handle == hhk; })) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam) {
  HOOKPROC proc = nullptr;
  {
    auto& manager = Manager();
    auto guard = manager.Lock();
    auto self = std::find_if(manager.hooks.cbegin(), manager.hooks.cend(),
                             [hhk](const Hook& hook) { return hook.handle == hhk; });
    // A hook that has removed itself before passing the call on is no longer found, so the rest of
    // the chain is not called.
    if (self == manager.hooks.cend()) return 0;
    proc = NextProc(manager, self + 1, self->type);
  }
  return proc ? proc(nCode, wParam, lParam) : 0;
}
