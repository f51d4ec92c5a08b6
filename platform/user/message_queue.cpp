/*
 * Moves messages between threads and hands them to window procedures. A ThreadQueue keeps posted
 * messages, injected input, sends from other threads, timers and a quit flag apart; Retrieve
 * searches them in a fixed order, and GetMessageW, PeekMessageW and WaitMessage are built on it. A
 * send within one thread calls the procedure directly, while one to another thread goes through
 * SendAcross into the target's incoming list and runs when that thread retrieves messages or waits
 * for an answer of its own. Queues and windows are guarded by the manager's lock, which is
 * released before a window or timer procedure runs, since those call back into these functions.
 */
#include <algorithm>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/message_retrieval.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

using namespace ombrix::user::detail;

namespace ombrix::user {

namespace {

// A null handler removes the registration; a second handler for the same message replaces the
// first.
void SetHandler(detail::UndeliveredHandlers& handlers, UINT message, UndeliveredMessageHandler handler) {
  if (handler)
    handlers[message] = handler;
  else
    handlers.erase(message);
}

}  // namespace

BOOL SetUndeliveredMessageHandler(HWND window, UINT message, UndeliveredMessageHandler handler) {
  auto guard = Manager().Lock();
  Window* target = Manager().Find(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetHandler(target->undelivered, message, handler);
  return TRUE;
}

BOOL SetUndeliveredThreadMessageHandler(DWORD threadId, UINT message, UndeliveredMessageHandler handler) {
  auto guard = Manager().Lock();
  ThreadQueue* queue = Manager().QueueOf(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  SetHandler(queue->undelivered, message, handler);
  return TRUE;
}

// The clock starts at the first call, so its values only compare with each other. As a DWORD of
// milliseconds it wraps after about 49.7 days.
DWORD MessageClock() {
  static const Clock::time_point start = Clock::now();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace ombrix::user

namespace ombrix::user::detail {

namespace {

// A range of 0 to 0 means no filter, not message 0 alone.
bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// A null filter takes everything and -1 takes only messages without a window. Any other filter
// takes the window and its descendants, so thread messages never match it.
bool MatchesWindow(WindowManager& manager, HWND message, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return message == nullptr;
  return message == filter || (message && IsDescendant(manager, filter, message));
}

// The first result stands: after ReplyMessage has answered, the value the procedure returns later
// is ignored. Sends that expect no answer have no sender to wake.
void Complete(SentMessage& sent, LRESULT result) {
  if (sent.done) return;
  sent.result = result;
  sent.done = true;
  if (sent.sender) sent.sender->Signal();
}

// Runs only when a message is removed, which keeps GetKeyState in step with what the thread has
// read rather than with what has been injected.
void TrackKeyState(ThreadQueue& queue, const MSG& message) {
  auto press = [&queue](int key, bool down) {
    BYTE& state = queue.keyState[key & 0xFF];
    // Only the change from up to down flips the toggle bit, so auto-repeat leaves it alone. From
    // 0x00 a press gives 0x81, a repeat 0x81, the release 0x01, and the next press 0x80.
    if (down && !(state & 0x80)) state ^= 0x01;
    state = down ? (state | 0x80) : (state & ~0x80);
  };
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: press(static_cast<int>(message.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: press(static_cast<int>(message.wParam), false); break;
    case WM_LBUTTONDOWN:
    // A double click message stands in for the second button press, so it counts as a press too.
    case WM_LBUTTONDBLCLK: press(VK_LBUTTON, true); break;
    case WM_LBUTTONUP: press(VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: press(VK_RBUTTON, true); break;
    case WM_RBUTTONUP: press(VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: press(VK_MBUTTON, true); break;
    case WM_MBUTTONUP: press(VK_MBUTTON, false); break;
    default: break;
  }
}

// Takes the oldest match and leaves the messages the filter rejects in their order.
bool TakePosted(WindowManager& manager, ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last,
                bool remove) {
  auto found = std::find_if(queue.posted.begin(), queue.posted.end(), [&](const MSG& message) {
    return MatchesWindow(manager, message.hwnd, filter) && InRange(message.message, first, last);
  });
  if (found == queue.posted.end()) return false;
  *out = *found;
  // The message has been copied out by now; erasing invalidates the iterator.
  if (remove) {
    queue.posted.erase(found);
    TrackKeyState(queue, *out);
  }
  return true;
}

// A window takes mouse input only if neither it nor any window up its parent chain is disabled.
bool EnabledChain(WindowManager& manager, const Window& window) {
  for (const Window* current = &window; current; current = manager.Find(current->parent))
    if (current->style & WS_DISABLED) return false;
  return true;
}

bool IsKeyboard(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

// The window an input event reaches now: keys the focus (else the active window), mouse
// messages the capture window. Mouse input for a disabled window is dropped.
std::optional<MSG> Settle(WindowManager& manager, ThreadQueue& queue, const InputEvent& event) {
  HWND target = event.window;
  if (IsKeyboard(event.message)) {
    // The focus is looked up when the key is read, not when it was injected, so a focus change
    // made by an earlier message redirects keys already waiting. A handle whose window is gone
    // fails Find and falls through to the next choice.
    if (manager.Find(queue.focus))
      target = queue.focus;
    else if (manager.Find(queue.active))
      target = queue.active;
    // Keys return before the check for disabled windows, which applies to mouse input alone.
    return MSG{target, event.message, event.wParam, event.lParam, event.time, event.screen};
  }
  if (manager.Find(queue.capture)) target = queue.capture;
  Window* window = manager.Find(target);
  // An empty result tells TakeInput to discard the event for good.
  if (!window || !EnabledChain(manager, *window)) return std::nullopt;
  POINT origin = ScreenOrigin(manager, *window);
  // Wheel messages carry screen coordinates, so nothing is subtracted.
  if (event.message == WM_MOUSEWHEEL) origin = POINT{0, 0};
  // With a capture window at screen x 200, a mouse at x 110 gives -90, stored as the 16-bit value
  // 0xFFA6. Receivers must read the halves as signed.
  LPARAM position = MAKELPARAM(static_cast<WORD>(event.screen.x - origin.x), static_cast<WORD>(event.screen.y - origin.y));
  return MSG{target, event.message, event.wParam, position, event.time, event.screen};
}

// Settles each event afresh on every pass, since focus and capture may have changed since the last
// one. Events that can no longer be delivered are erased even when the caller only peeks; events
// the filter rejects stay queued.
bool TakeInput(WindowManager& manager, ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  for (auto it = queue.input.begin(); it != queue.input.end();) {
    std::optional<MSG> message = Settle(manager, queue, *it);
    if (!message) {
      it = queue.input.erase(it);
      continue;
    }
    if (MatchesWindow(manager, message->hwnd, filter) && InRange(message->message, first, last)) {
      *out = *message;
      if (remove) {
        queue.input.erase(it);
        TrackKeyState(queue, *out);
      }
      return true;
    }
    ++it;
  }
  return false;
}

// WM_PAINT is made up from the window's invalid flag and never queued. Nothing here clears the
// flag, so the same window is reported again until it is validated.
bool TakePaint(WindowManager& manager, ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last) {
  if (!InRange(WM_PAINT, first, last)) return false;
  HWND chosen = nullptr;
  for (auto& [handle, window] : manager.windows) {
    if (window->threadId != queue.threadId || !window->invalid || window->destroying) continue;
    if (!IsVisibleLocked(manager, *window) || !MatchesWindow(manager, handle, filter)) continue;
    // The lowest handle wins, which makes the choice independent of the map's order.
    if (!chosen || handle < chosen) chosen = handle;
  }
  if (!chosen) return false;
  *out = MSG{chosen, WM_PAINT, 0, 0, MessageClock(), manager.mouseScreen};
  return true;
}

bool TakeTimer(WindowManager& manager, ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last,
               bool remove) {
  Clock::time_point now = Clock::now();
  // A due hover goes ahead of the timers. It fires once: removing the message clears the flag,
  // while peeking leaves it due.
  if (queue.tracking.hover && now >= queue.tracking.hoverDue && InRange(WM_MOUSEHOVER, first, last) &&
      MatchesWindow(manager, queue.tracking.hwnd, filter)) {
    POINT point = manager.mouseScreen;
    if (Window* window = manager.Find(queue.tracking.hwnd)) {
      POINT origin = ScreenOrigin(manager, *window);
      point.x -= origin.x;
      point.y -= origin.y;
    }
    *out = MSG{queue.tracking.hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)),
               MessageClock(), manager.mouseScreen};
    if (remove) queue.tracking.hover = false;
    return true;
  }
  if (!InRange(WM_TIMER, first, last)) return false;
  // The timer that has been due longest is chosen, so a short period cannot keep the others from
  // their turn.
  Timer* due = nullptr;
  for (auto& timer : queue.timers)
    if (timer.due <= now && MatchesWindow(manager, timer.hwnd, filter) && (!due || timer.due < due->due)) due = &timer;
  if (!due) return false;
  *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), MessageClock(), manager.mouseScreen};
  // The next period counts from now, so missed ticks merge into one. A 10 ms timer due at 100 but
  // read at 135 is next due at 145.
  if (remove) due->due = now + std::chrono::milliseconds(due->elapse);
  return true;
}

// Tells the waiting thread when to wake without a signal. Without timers or a pending hover there
// is no deadline, and the wait lasts until something signals the queue.
std::optional<Clock::time_point> NextDeadline(const ThreadQueue& queue) {
  std::optional<Clock::time_point> next;
  for (const auto& timer : queue.timers)
    if (!next || timer.due < *next) next = timer.due;
  if (queue.tracking.hover && (!next || queue.tracking.hoverDue < *next)) next = queue.tracking.hoverDue;
  return next;
}

// Covers moves and button messages; the wheel message lies just past this range.
bool SetsCursor(UINT message) {
  return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

// The window under the mouse chooses the cursor before it gets a mouse message, unless a
// window holds the capture.
void AnnounceCursor(Guard& guard, WindowManager& manager, ThreadQueue& queue, const MSG& message) {
  if (!SetsCursor(message.message) || manager.Find(queue.capture)) return;
  // Send takes the lock itself and may run a window procedure, so the lock must be free here.
  guard.unlock();
  Send(message.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(message.hwnd), MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(message.message)));
  guard.lock();
}

// The desktop's activation takes effect on the window's own thread, before the input that
// followed it (the click that activated the window among it).
void ActivateForDesktop(Guard& guard, ThreadQueue& queue) {
  // The request is cleared before the lock is released, so a nested retrieval from an activation
  // handler does not carry it out again.
  HWND window = std::exchange(queue.desktopActivation, nullptr);
  if (!window) return;
  guard.unlock();
  // The window may have been destroyed between the request and this point.
  if (IsWindow(window)) SetActiveWindow(window);
  guard.lock();
}

}  // namespace

// Runs the sends from other threads on this thread, in order of arrival. A procedure may retrieve
// messages or send in turn and so re-enter this loop, which is why each entry is popped before its
// procedure runs.
void HandleIncoming(Guard& guard, ThreadQueue& queue) {
  auto& manager = Manager();
  while (!queue.incoming.empty()) {
    auto sent = queue.incoming.front();
    queue.incoming.pop_front();
    Window* window = manager.Find(sent->hwnd);
    // If the window has gone since the send, the result is 0, and the sender is still released.
    WNDPROC proc = window ? window->proc : nullptr;
    // A stack, with the innermost message at the back: InSendMessage and ReplyMessage look here
    // while the procedure runs.
    queue.handling.push_back(sent);
    guard.unlock();
    AssertUnlocked();
    LRESULT result = proc ? proc(sent->hwnd, sent->message, sent->wParam, sent->lParam) : 0;
    guard.lock();
    queue.handling.pop_back();
    Complete(*sent, result);
  }
}

// The order is sent messages, desktop activation, posted messages, input, quit, paint, then hover
// and timers. The first two steps release the lock and run handlers, so they come before any
// search of the queue; whatever those handlers post is found in the same pass.
bool Retrieve(Guard& guard, ThreadQueue& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  auto& manager = Manager();
  HandleIncoming(guard, queue);
  ActivateForDesktop(guard, queue);
  const bool posted = TakePosted(manager, queue, out, filter, first, last, remove);
  const bool input = !posted && TakeInput(manager, queue, out, filter, first, last, remove);
  bool found = posted || input;
  // Quit waits until no posted message or input matches, and it ignores the filters, so a filtered
  // loop also ends.
  if (!found && queue.quitPosted) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, MessageClock(), manager.mouseScreen};
    if (remove) queue.quitPosted = false;
    found = true;
  }
  found = found || TakePaint(manager, queue, out, filter, first, last) ||
          TakeTimer(manager, queue, out, filter, first, last, remove);
  // Remembered for GetMessageTime and GetMessagePos; a peek that leaves the message queued does
  // not count.
  if (found && remove) queue.last = *out;
  // Last, because it releases the lock. It applies to injected input alone, not to mouse messages
  // someone posted.
  if (input && remove) AnnounceCursor(guard, manager, queue, *out);
  return found;
}

void WaitForInput(Guard& guard, ThreadQueue& queue) {
  // A send or an activation may have arrived while Retrieve had the lock released. Returning at
  // once lets the caller retrieve again instead of sleeping on it.
  if (!queue.incoming.empty() || queue.desktopActivation) return;
  queue.Wait(guard, NextDeadline(queue));
}

// Needs the lock held. An empty result means failure with the last error set; without a deadline
// the wait has no time limit.
std::optional<LRESULT> SendAcross(Guard& guard, const Window& target, UINT message, WPARAM wParam, LPARAM lParam,
                                  std::optional<Clock::time_point> deadline, bool waitForAnswer) {
  auto& manager = Manager();
  ThreadQueue* targetQueue = manager.QueueOf(target.threadId);
  if (!targetQueue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  ThreadQueue& self = manager.CurrentQueue();
  auto sent = std::make_shared<SentMessage>();
  // The target's data is copied now, because its window may be destroyed once waiting releases the
  // lock.
  sent->hwnd = target.handle;
  sent->message = message;
  sent->wParam = wParam;
  sent->lParam = lParam;
  if (waitForAnswer) sent->sender = manager.queues.at(self.threadId);
  targetQueue->incoming.push_back(sent);
  targetQueue->Signal();
  // Zero here only means that the message was queued.
  if (!waitForAnswer) return 0;
  while (!sent->done) {
    // Serving our own incoming sends while waiting keeps two threads that send to each other from
    // blocking forever.
    if (!self.incoming.empty()) {
      HandleIncoming(guard, self);
      continue;
    }
    // An answer that arrives together with the timeout still counts. After a real timeout the
    // message stays in the target's list and may still be handled; shared ownership keeps its
    // record alive.
    if (self.Wait(guard, deadline) == std::cv_status::timeout && !sent->done) {
      SetLastError(ERROR_TIMEOUT);
      return std::nullopt;
    }
  }
  return sent->result;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  AssertUnlocked();
  auto guard = Manager().Lock();
  Window* window = Manager().Find(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // On the same thread the procedure runs at once, ahead of anything queued. The pointer is copied
  // under the lock, which is then released for the call.
  if (window->threadId == CurrentThreadId()) {
    WNDPROC proc = window->proc;
    guard.unlock();
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
  }
  return SendAcross(guard, *window, message, wParam, lParam, std::nullopt, true).value_or(0);
}

}  // namespace ombrix::user::detail

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return PostThreadMessageW(CurrentThreadId(), Msg, wParam, lParam);
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(hWnd);
  ThreadQueue* queue = window ? manager.QueueOf(window->threadId) : nullptr;
  if (!queue || hWnd == manager.desktop || hWnd == manager.messageRoot) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Time and mouse position are those of the posting, not of the later retrieval.
  queue->posted.push_back(MSG{hWnd, Msg, wParam, lParam, ombrix::user::MessageClock(), manager.mouseScreen});
  queue->Signal();
  return TRUE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  ThreadQueue* queue = manager.QueueOf(idThread);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  // Without a window DispatchMessageW drops the message, so the thread's own loop has to handle
  // it.
  queue->posted.push_back(MSG{nullptr, Msg, wParam, lParam, ombrix::user::MessageClock(), manager.mouseScreen});
  queue->Signal();
  return TRUE;
}

void PostQuitMessage(int nExitCode) {
  auto guard = Manager().Lock();
  ThreadQueue& queue = Manager().CurrentQueue();
  // A flag rather than a queued message: several calls before the next retrieval give one WM_QUIT
  // with the last exit code.
  queue.quitPosted = true;
  queue.quitCode = nExitCode;
  queue.Signal();
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) { return Send(hWnd, Msg, wParam, lParam); }

LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                            DWORD_PTR* lpdwResult) {
  auto guard = Manager().Lock();
  Window* window = Manager().Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT result = 0;
  // The timeout covers only sends to another thread; a procedure on this thread runs to its end.
  if (window->threadId == CurrentThreadId()) {
    WNDPROC proc = window->proc;
    guard.unlock();
    result = proc ? proc(hWnd, Msg, wParam, lParam) : 0;
  } else {
    auto answer = SendAcross(guard, *window, Msg, wParam, lParam, Clock::now() + std::chrono::milliseconds(uTimeout),
                             true);
    if (!answer) return 0;
    result = *answer;
  }
  // The result goes out separately, because the return value only tells success. On failure the
  // caller's variable is left untouched.
  if (lpdwResult) *lpdwResult = static_cast<DWORD_PTR>(result);
  return 1;
}

BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto guard = Manager().Lock();
  Window* window = Manager().Find(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (window->threadId == CurrentThreadId()) {
    WNDPROC proc = window->proc;
    guard.unlock();
    if (proc) proc(hWnd, Msg, wParam, lParam);
    return TRUE;
  }
  // The optional holds 0 once the message is queued, so this tests whether it has a value, not the
  // value itself.
  return SendAcross(guard, *window, Msg, wParam, lParam, std::nullopt, false) ? TRUE : FALSE;
}

BOOL InSendMessage() {
  auto guard = Manager().Lock();
  // Only messages taken from another thread's send are listed here; a direct call within the
  // thread does not show.
  return Manager().CurrentQueue().handling.empty() ? FALSE : TRUE;
}

BOOL ReplyMessage(LRESULT lResult) {
  auto guard = Manager().Lock();
  auto& handling = Manager().CurrentQueue().handling;
  // Only the innermost message can be answered, and only once. The sender goes on while the
  // procedure is still running.
  if (handling.empty() || handling.back()->done) return FALSE;
  Complete(*handling.back(), lResult);
  return TRUE;
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  ThreadQueue& queue = manager.CurrentQueue();
  // The value -1 is a filter for thread messages, not a window, so it skips the check. The -1
  // returned below for a bad window is nonzero, and a loop that only tests for zero takes it for a
  // message.
  if (hWnd && hWnd != reinterpret_cast<HWND>(-1)) {
    Window* window = manager.Find(hWnd);
    if (!window || window->threadId != queue.threadId) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
  }
  while (!Retrieve(guard, queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) WaitForInput(guard, queue);
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

// Never waits, but even without PM_REMOVE it runs pending sends and a desktop activation, so
// handlers may run inside this call.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  auto guard = Manager().Lock();
  ThreadQueue& queue = Manager().CurrentQueue();
  return Retrieve(guard, queue, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE
                                                                                                        : FALSE;
}

// Peeks without filters, so it returns at once if a message is already waiting, and leaves that
// message for the next retrieval.
BOOL WaitMessage() {
  auto guard = Manager().Lock();
  ThreadQueue& queue = Manager().CurrentQueue();
  MSG message;
  while (!Retrieve(guard, queue, &message, nullptr, 0, 0, false)) WaitForInput(guard, queue);
  return TRUE;
}

namespace {

// Answers 0 when the key types nothing. Shift and Caps Lock are taken from the state as of the
// last message removed, so a key pressed after Shift in the queue sees it held.
WCHAR CharacterOf(const ThreadQueue& queue, const MSG& message) {
  // The desktop delivers this key's text separately; a character from here would type it twice.
  if (static_cast<ULONG_PTR>(message.lParam) & kUntranslatedKey) return 0;
  auto key = static_cast<int>(message.wParam & 0xFF);
  bool shift = (queue.keyState[VK_SHIFT] & 0x80) != 0;
  bool capsLock = (queue.keyState[VK_CAPITAL] & 0x01) != 0;
  // Ctrl with a letter types its control character (Ctrl+C 0x03); with Alt too it is AltGr.
  bool control = (queue.keyState[VK_CONTROL] & 0x80) && !(queue.keyState[VK_MENU] & 0x80);
  if (key >= 'A' && key <= 'Z' && control) return static_cast<WCHAR>(key - 'A' + 1);
  // Shift and Caps Lock cancel each other: with both on, 'Q' gives 'q'.
  if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(shift != capsLock ? key : key - 'A' + 'a');
  // Digits ignore Shift, so Shift+1 gives '1'; InjectText sends symbols as VK_PACKET instead.
  if (key >= '0' && key <= '9') return static_cast<WCHAR>(key);
  switch (key) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 0x08;
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_PACKET: return static_cast<WCHAR>((static_cast<ULONG_PTR>(message.lParam) >> 32) & 0xFFFF);
    default: return 0;
  }
}

}  // namespace

BOOL TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  bool keyDown = lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_SYSKEYDOWN;
  bool keyUp = lpMsg->message == WM_KEYUP || lpMsg->message == WM_SYSKEYUP;
  // The result tells only that this was a key message, not that a character was queued.
  if (!keyDown) return keyUp ? TRUE : FALSE;
  auto guard = Manager().Lock();
  ThreadQueue& queue = Manager().CurrentQueue();
  if (WCHAR character = CharacterOf(queue, *lpMsg)) {
    UINT charMessage = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // Put at the front, so the character is read before other posted messages and before the next
    // key. The mask drops the upper half of lParam, where VK_PACKET carried the unit that is now
    // in wParam.
    queue.posted.push_front(MSG{lpMsg->hwnd, charMessage, character, lpMsg->lParam & 0xFFFFFFFF, lpMsg->time, lpMsg->pt});
  }
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  AssertUnlocked();
  auto guard = Manager().Lock();
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto& timers = Manager().CurrentQueue().timers;
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    // The timer may have been removed after its message was retrieved, so the procedure is called
    // only if this thread still has a timer with the same window, id and procedure.
    bool known = std::any_of(timers.begin(), timers.end(), [&](const Timer& timer) {
      return timer.proc == proc && timer.hwnd == lpMsg->hwnd && timer.id == lpMsg->wParam;
    });
    guard.unlock();
    if (known) proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, ombrix::user::MessageClock());
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  Window* window = Manager().Find(lpMsg->hwnd);
  // A window procedure runs only on the thread that owns its window.
  if (!window || window->threadId != CurrentThreadId()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  WNDPROC proc = window->proc;
  guard.unlock();
  return proc ? proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

DWORD GetMessageTime() {
  auto guard = Manager().Lock();
  return Manager().CurrentQueue().last.time;
}

DWORD GetMessagePos() {
  auto guard = Manager().Lock();
  const POINT& point = Manager().CurrentQueue().last.pt;
  // Each screen coordinate is cut to 16 bits, so x = -5 appears as 0xFFFB and must be read back as
  // signed.
  return MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}
