/*
 * Turns injected keys, text, mouse and wheel events into entries of the target thread's input
 * queue. Both paths, EnqueueKey and EnqueueMouse, find the owning queue, update the shared key and
 * button state, and then queue the event and wake the thread, all under one lock. The shared state
 * therefore changes at injection, before the target reads the event. TrackMouseEvent and
 * FollowMouse work together on each queue's tracking record to produce WM_MOUSELEAVE and set hover
 * deadlines.
 */
#include "platform/user/input.h"

#include <cstdlib>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/user/detail/window_manager.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

using namespace ombrix::user::detail;

namespace {

void Enqueue(ThreadQueue& queue, const MSG& message) {
  queue.posted.push_back(message);
  queue.Signal();
}

void EnqueueInput(ThreadQueue& queue, const InputEvent& event) {
  queue.input.push_back(event);
  queue.Signal();
}

// Builds the MK_ bits from the shared state: the left button held with Shift gives 0x0001 | 0x0004
// = 0x0005.
WPARAM MouseKeys(const WindowManager& manager) {
  WPARAM keys = 0;
  if (manager.asyncKeys[VK_LBUTTON]) keys |= MK_LBUTTON;
  if (manager.asyncKeys[VK_RBUTTON]) keys |= MK_RBUTTON;
  if (manager.asyncKeys[VK_MBUTTON]) keys |= MK_MBUTTON;
  if (manager.asyncKeys[VK_SHIFT]) keys |= MK_SHIFT;
  if (manager.asyncKeys[VK_CONTROL]) keys |= MK_CONTROL;
  return keys;
}

// The double-click messages count as presses too, because ApplyDoubleClickRule has already
// replaced the message by the time it gets here.
void TrackButton(WindowManager& manager, UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: manager.asyncKeys[VK_LBUTTON] = true; break;
    case WM_LBUTTONUP: manager.asyncKeys[VK_LBUTTON] = false; break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: manager.asyncKeys[VK_RBUTTON] = true; break;
    case WM_RBUTTONUP: manager.asyncKeys[VK_RBUTTON] = false; break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: manager.asyncKeys[VK_MBUTTON] = true; break;
    case WM_MBUTTONUP: manager.asyncKeys[VK_MBUTTON] = false; break;
    default: break;
  }
}

// Mouse input reaching another window ends a pending leave request of the tracked one; moving
// over the tracked window restarts its hover time.
void FollowMouse(WindowManager& manager, HWND target) {
  for (auto& [threadId, queue] : manager.queues) {
    MouseTracking& tracking = queue->tracking;
    if (!tracking.hwnd) continue;
    if (tracking.hwnd == target) {
      if (tracking.hover) tracking.hoverDue = Clock::now() + std::chrono::milliseconds(tracking.hoverTime);
      continue;
    }
    if (tracking.leave)
      Enqueue(*queue, MSG{tracking.hwnd, WM_MOUSELEAVE, 0, 0, ombrix::user::MessageClock(), manager.mouseScreen});
    // The whole request is dropped, hover included, so a window must ask again after the mouse has
    // left it.
    tracking = MouseTracking{};
  }
  manager.mouseWindow = target;
}

struct KeyStroke {
  WORD key;
  bool shift;
};

// Letters map to their upper-case key code: 'a' gives 0x41 without Shift and 'A' gives 0x41 with
// it. Characters outside these cases, punctuation included, become VK_PACKET, and InjectKey then
// carries the character itself.
KeyStroke StrokeFor(WCHAR unit) {
  if (unit >= u'a' && unit <= u'z') return {static_cast<WORD>(unit - u'a' + 'A'), false};
  if (unit >= u'A' && unit <= u'Z') return {static_cast<WORD>(unit), true};
  if (unit >= u'0' && unit <= u'9') return {static_cast<WORD>(unit), false};
  switch (unit) {
    case u' ': return {VK_SPACE, false};
    case u'\r':
    case u'\n': return {VK_RETURN, false};
    case u'\t': return {VK_TAB, false};
    case u'\b': return {VK_BACK, false};
    default: return {VK_PACKET, false};
  }
}

constexpr UINT kDoubleClickTime = 500;

// The double click a press makes, or the press itself.
UINT ApplyDoubleClickRule(WindowManager& manager, const Window& target, UINT message, POINT screen, DWORD time) {
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
  if (!press) return message;
  const ButtonPress& last = manager.lastPress;
  // The second press must hit the same window with the same button. The unsigned subtraction stays
  // right when the clock wraps: from 0xFFFFFF00 to 0x20 is 288 ms. Half of kDoubleClickArea is
  // allowed each way, so after a press at x = 100 the range 98 to 102 counts and 103 does not.
  const bool doubleClick = (target.windowClass->style & CS_DBLCLKS) && last.window == target.handle &&
                           last.message == message && time - last.time <= kDoubleClickTime &&
                           std::abs(screen.x - last.screen.x) <= kDoubleClickArea / 2 &&
                           std::abs(screen.y - last.screen.y) <= kDoubleClickArea / 2;
  // A double click clears the record, so a quick third press is a plain press again. `last` refers
  // to this same record, so the comparison has to be finished before the assignment.
  manager.lastPress = doubleClick ? ButtonPress{} : ButtonPress{target.handle, message, time, screen};
  // The double-click messages follow their press messages by two.
  return doubleClick ? message + 2 : message;
}

// The queue of the thread that owns the window, or null (ERROR_INVALID_WINDOW_HANDLE).
ThreadQueue* InputQueueOf(WindowManager& manager, const Window* target) {
  ThreadQueue* queue = target ? manager.QueueOf(target->threadId) : nullptr;
  if (!queue) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return queue;
}

// Only `device` input goes through the double-click rule; other callers' messages are queued as
// given. `extra` is added to the button bits of wParam, which the wheel uses for its high word.
BOOL EnqueueMouse(HWND window, UINT message, WPARAM extra, POINT clientPoint, bool device) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* target = manager.Find(window);
  ThreadQueue* queue = InputQueueOf(manager, target);
  if (!queue) return FALSE;
  POINT origin = ScreenOrigin(manager, *target);
  // Screen coordinates are fixed now: a client point (10, 5) in a window whose client origin is
  // (200, 100) becomes (210, 105).
  POINT screen{origin.x + clientPoint.x, origin.y + clientPoint.y};
  const DWORD time = ombrix::user::MessageClock();
  if (device) message = ApplyDoubleClickRule(manager, *target, message, screen, time);
  // Stored before FollowMouse, whose WM_MOUSELEAVE messages carry this position.
  manager.mouseScreen = screen;
  // Must come before MouseKeys below, so that a press includes its own button and a release no
  // longer does.
  TrackButton(manager, message);
  FollowMouse(manager, window);
  EnqueueInput(*queue, InputEvent{window, message, MouseKeys(manager) | extra, 0, screen, time});
  return TRUE;
}

// A key's press or release: its state for GetAsyncKeyState, then its message, whose lParam
// counts one repeat (a release also has the previous-state and transition bits, a system key
// the Alt bit while Alt is held).
BOOL EnqueueKey(HWND window, WORD virtualKey, bool down, bool system, ULONG_PTR extraFlags) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  ThreadQueue* queue = InputQueueOf(manager, manager.Find(window));
  if (!queue) return FALSE;
  // Recorded before the flags are built, so a system press of Alt itself has the Alt bit and its
  // release does not.
  manager.asyncKeys[virtualKey & 0xFF] = down;
  // A plain press gives 1, a release 0xC0000001, and a system press with Alt held 0x20000001.
  ULONG_PTR flags = 1 | extraFlags;
  if (!down) flags |= 0xC0000000u;
  if (system && manager.asyncKeys[VK_MENU]) flags |= 0x20000000u;
  const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  EnqueueInput(*queue, InputEvent{window, message, virtualKey, static_cast<LPARAM>(flags), manager.mouseScreen,
                                  ombrix::user::MessageClock()});
  return TRUE;
}

}  // namespace

UINT GetDoubleClickTime() { return kDoubleClickTime; }

// Reads the calling thread's own table, not the shared state behind GetAsyncKeyState. A state of
// 0x81 returns 0xFF81, negative for a key that is down, with the toggle in the lowest bit.
SHORT GetKeyState(int nVirtKey) {
  auto guard = Manager().Lock();
  BYTE state = Manager().CurrentQueue().keyState[nVirtKey & 0xFF];
  return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 0x01));
}

// Only the top bit is reported; the lowest bit stays 0.
SHORT GetAsyncKeyState(int vKey) {
  auto guard = Manager().Lock();
  return Manager().asyncKeys[vKey & 0xFF] ? static_cast<SHORT>(0x8000) : 0;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
  if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* window = manager.Find(lpEventTrack->hwndTrack);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  ThreadQueue* queue = manager.QueueOf(window->threadId);
  if (!queue) return FALSE;
  MouseTracking& tracking = queue->tracking;
  if (lpEventTrack->dwFlags & TME_CANCEL) {
    // A cancel for a window that is not the tracked one succeeds without touching the other
    // window's request.
    if (tracking.hwnd == window->handle) tracking = MouseTracking{};
    return TRUE;
  }
  // The mouse is already elsewhere, so a leave request is answered at once and a hover request is
  // not recorded.
  if (manager.mouseWindow != window->handle) {
    if (lpEventTrack->dwFlags & TME_LEAVE)
      Enqueue(*queue, MSG{window->handle, WM_MOUSELEAVE, 0, 0, ombrix::user::MessageClock(), manager.mouseScreen});
    return TRUE;
  }
  DWORD hoverTime = lpEventTrack->dwHoverTime == HOVER_DEFAULT ? 400 : lpEventTrack->dwHoverTime;
  // A request for the same window adds to the existing one, so asking for hover later keeps an
  // earlier leave request.
  if (tracking.hwnd != window->handle) tracking = MouseTracking{};
  tracking.hwnd = window->handle;
  tracking.leave = tracking.leave || (lpEventTrack->dwFlags & TME_LEAVE);
  if (lpEventTrack->dwFlags & TME_HOVER) {
    tracking.hover = true;
    tracking.hoverTime = hoverTime;
    tracking.hoverDue = Clock::now() + std::chrono::milliseconds(hoverTime);
  }
  // A waiting thread took its deadline before this request, so it is woken to notice the new hover
  // time.
  queue->Signal();
  return TRUE;
}

namespace ombrix::user {

BOOL InjectKey(HWND window, WORD virtualKey, bool down, WCHAR unit) {
  // The character sits in bits 32 to 47 of lParam, above the 32 bits of the usual key flags, so
  // U+00E9 adds 0xE900000000.
  const ULONG_PTR character = virtualKey == VK_PACKET ? static_cast<ULONG_PTR>(unit) << 32 : 0;
  return EnqueueKey(window, virtualKey, down, false, character);
}

BOOL InjectText(HWND window, std::u16string_view text) {
  for (WCHAR unit : text) {
    KeyStroke stroke = StrokeFor(unit);
    // The && chain keeps the order: 'A' gives Shift down, A down, A up, Shift up. It stops at the
    // first failure, and keys queued until then stay queued.
    bool injected = (!stroke.shift || InjectKey(window, VK_SHIFT, true)) && InjectKey(window, stroke.key, true, unit) &&
                    InjectKey(window, stroke.key, false, unit) && (!stroke.shift || InjectKey(window, VK_SHIFT, false));
    if (!injected) return FALSE;
  }
  return TRUE;
}

BOOL InjectMouse(HWND window, UINT message, POINT clientPoint) {
  return EnqueueMouse(window, message, 0, clientPoint, false);
}

BOOL InjectDesktopMouse(HWND window, UINT message, POINT clientPoint) {
  return EnqueueMouse(window, message, 0, clientPoint, true);
}

BOOL InjectWheel(HWND window, int delta, POINT clientPoint) {
  // Narrowing to 16 unsigned bits stops a negative delta from spreading into the upper half of
  // wParam: -120 becomes 0xFF88 and then 0xFF880000.
  const auto high = static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16;
  return EnqueueMouse(window, WM_MOUSEWHEEL, high, clientPoint, false);
}

BOOL InjectDesktopActivation(HWND window) {
  auto& manager = Manager();
  auto guard = manager.Lock();
  Window* target = manager.Find(window);
  ThreadQueue* queue = target ? manager.QueueOf(target->threadId) : nullptr;
  if (!queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // There is one slot per thread, so a later request replaces one that has not been carried out
  // yet.
  queue->desktopActivation = window;
  queue->Signal();
  return TRUE;
}

BOOL InjectDesktopKey(HWND window, const DesktopKey& key) {
  // The marker is bit 48, just above the bits InjectKey uses for a character.
  return EnqueueKey(window, key.virtualKey, key.down, key.system, key.untranslated ? kUntranslatedKey : 0);
}

}  // namespace ombrix::user
