// The window manager's state: classes, windows, per-thread queues, hooks. One mutex guards all
// of it; nothing calls a window procedure, hook or handler while holding it (checked in debug
// builds where window procedures are called: AssertUnlocked).
#pragma once

#include <array>
#include <chrono>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/types.h"
#include "platform/user/detail/holder_mutex.h"
#include "platform/user/hooks.h"
#include "platform/user/messages.h"
#include "platform/user/paint.h"
#include "platform/user/timers.h"

namespace ombrix::user::detail {

// The process's time, which skipped sleeps move on: timers fall due as if they had been slept.
using Clock = ombrix::kernel::ProcessClock;
using Guard = std::unique_lock<HolderMutex>;

DWORD CurrentThreadId();
std::u16string ToLower(std::u16string_view text);

struct WindowClass {
  std::u16string name;
  std::u16string key;  // lower-case name
  ATOM atom = 0;
  HINSTANCE instance = nullptr;
  bool system = false;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int windowExtra = 0;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  HICON icon = nullptr;
  int windowCount = 0;
};

using UndeliveredHandlers = std::unordered_map<UINT, UndeliveredMessageHandler>;

// A discarded posted message and the handler its receiver registered for it (or nullptr).
struct Discarded {
  MSG message;
  UndeliveredMessageHandler handler = nullptr;
};
using DiscardedMessages = std::vector<Discarded>;

struct Window {
  HWND handle = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HINSTANCE instance = nullptr;
  std::vector<BYTE> extra;
  std::u16string text;
  RECT rect;  // in the parent's client coordinates
  HWND parent = nullptr;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, top first
  bool destroying = false;
  bool invalid = false;
  bool erase = false;
  RECT updateRect;
  std::optional<INT_PTR> dialogResult;
  UndeliveredHandlers undelivered;
};

struct ThreadQueue;

struct SentMessage {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;  // null when nobody waits for the answer
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  Clock::time_point due;
};

struct MouseTracking {
  HWND hwnd = nullptr;
  bool hover = false;
  bool leave = false;
  DWORD hoverTime = 0;
  Clock::time_point hoverDue;
};

// Injected input waits in its own queue; its window is settled when it is read: keys go to the
// focus window then, mouse messages to the capture window.
struct InputEvent {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;  // keys only; mouse positions come from `screen`
  POINT screen;
  DWORD time = 0;
};

// Set in a key's lParam (above the documented bits) when its characters arrive separately.
constexpr ULONG_PTR kUntranslatedKey = static_cast<ULONG_PTR>(1) << 48;

// Width and height of the rectangle centred on a first click that holds a double click's second.
constexpr int kDoubleClickArea = 4;

// The last button press from a desktop's mouse, for the double-click rule.
struct ButtonPress {
  HWND window = nullptr;
  UINT message = 0;
  DWORD time = 0;
  POINT screen;
};

struct ThreadQueue {
  DWORD threadId = 0;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  std::deque<std::shared_ptr<SentMessage>> incoming;
  std::vector<std::shared_ptr<SentMessage>> handling;  // sent messages being handled, innermost last
  UndeliveredHandlers undelivered;  // for thread messages
  bool quitPosted = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  MouseTracking tracking;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HWND desktopActivation = nullptr;  // activated by the desktop, done at the next retrieval
  bool focusFollowsActivation = true;
  std::array<BYTE, 256> keyState{};
  MSG last;

  // Wakes the thread if it waits for its queue; the lock must be held.
  void Signal() {
    if (waiters) wake.notify_all();
  }
  // Waits for a Signal (or the deadline); the lock must be held.
  std::cv_status Wait(Guard& guard, std::optional<Clock::time_point> deadline) {
    ++waiters;
    std::cv_status status = std::cv_status::no_timeout;
    if (deadline)
      status = wake.wait_until(guard, *deadline);
    else
      wake.wait(guard);
    --waiters;
    return status;
  }

 private:
  std::condition_variable_any wake;
  int waiters = 0;
};

struct Hook {
  HHOOK handle = nullptr;
  int type = 0;
  HOOKPROC proc = nullptr;
  DWORD threadId = 0;  // 0: every thread
};

class WindowManager {
 public:
  static WindowManager& Get();
  Guard Lock() { return Guard(m_mutex); }
  bool HeldByThisThread() const { return m_mutex.HeldByThisThread(); }

  // Everything below requires the lock.
  Window* Find(HWND hwnd);
  std::shared_ptr<Window> FindShared(HWND hwnd);
  ThreadQueue* QueueOf(DWORD threadId);
  // The calling thread's queue, created on first use.
  ThreadQueue& CurrentQueue();
  HWND NewHandle();
  void Insert(std::shared_ptr<Window> window);
  // Unlinks a window from the tree and the table; its queued messages are appended to `discarded`.
  void Remove(HWND hwnd, DiscardedMessages& discarded);
  void Wake(DWORD threadId);
  // Wakes the tree's waiters and tells the desktop observer.
  void TreeChanged();
  std::condition_variable_any& TreeChangedSignal() { return m_treeChanged; }
  void Link(Window& window, HWND parent, HWND insertAfter);
  void Unlink(Window& window);

  std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);

  HWND desktop = nullptr;
  HWND messageRoot = nullptr;
  std::unordered_map<HWND, std::shared_ptr<Window>> windows;
  std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  std::vector<Hook> hooks;  // newest first
  ULONG_PTR nextHook = 0x100;
  DeviceContextProvider* dcProvider = nullptr;
  std::array<bool, 256> asyncKeys{};
  HWND foreground = nullptr;
  HWND mouseWindow = nullptr;
  POINT mouseScreen;
  ButtonPress lastPress;
  UINT_PTR nextThreadTimer = 1;

  // Forgets the thread's queue, windows and hooks; answers the messages it still held.
  DiscardedMessages ThreadEnded(DWORD threadId);

 private:
  WindowManager();
  HolderMutex m_mutex;
  std::condition_variable_any m_treeChanged;
  ULONG_PTR m_nextHandle = 0x20000;
};

inline WindowManager& Manager() { return WindowManager::Get(); }

// Debug builds stop where a window procedure would be called with the lock held: the call
// could block on the lock (its own thread) or on a thread waiting for it (a send across).
inline void AssertUnlocked() { assert(!Manager().HeldByThisThread() && "window manager lock held across a call out"); }

// Calls the undelivered-message handlers; the lock must not be held.
void NotifyUndelivered(const DiscardedMessages& messages);

// Window-procedure calls of the window manager: direct on the window's thread, across threads
// through the target's queue. The lock must not be held.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the hooks of `type` for the current thread; 0 when there are none.
LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam);

// Client rectangle origin of a window in screen coordinates (lock held).
POINT ScreenOrigin(WindowManager& manager, const Window& window);
bool IsVisibleLocked(WindowManager& manager, const Window& window);
bool IsDescendant(WindowManager& manager, HWND ancestor, HWND hwnd);
void InvalidateLocked(WindowManager& manager, Window& window, const RECT* rect, bool erase);

}  // namespace ombrix::user::detail
