// Keyboard and mouse input. Nothing reads a real device: input is injected as messages into
// the queue of the thread that owns the target window (how front ends and tests drive the
// interface). GetKeyState answers the state as of the last input message the thread
// retrieved; GetAsyncKeyState the state as of the last injection.
#pragma once

#include <string_view>

#include "platform/base/types.h"

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F5 = 0x74;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
// A key that carries one UTF-16 unit (in the high word of lParam); TranslateMessage turns it
// into that WM_CHAR.
constexpr int VK_PACKET = 0xE7;

// High bit set while the key is down, low bit toggled by each press.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;

// WM_MOUSEHOVER is posted once the mouse has rested dwHoverTime ms over the window;
// WM_MOUSELEAVE when injected mouse input goes to another window. Each request fires once.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
inline BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) { return TrackMouseEvent(lpEventTrack); }

// Milliseconds within which a second press of a button is a double click.
UINT GetDoubleClickTime();

namespace ombrix::user {

// Queues WM_KEYDOWN or WM_KEYUP for the key as input of the thread that owns `window`. It
// reaches the thread's focus window as of the moment the thread reads it (the active window,
// or `window` itself, when nothing has the focus). Input is read after posted messages. For
// VK_PACKET, `unit` is the character carried.
BOOL InjectKey(HWND window, WORD virtualKey, bool down, WCHAR unit = 0);
// Types text as key presses: letters, digits, space, Enter ('\r' or '\n'), Tab and Backspace
// through their keys (Shift for capitals), everything else as VK_PACKET.
BOOL InjectText(HWND window, std::u16string_view text);
// Queues a mouse message (WM_MOUSEMOVE, WM_[LRM]BUTTON{DOWN,UP,DBLCLK}) at a point of the
// window's client area; when the thread reads it with a capture set, it goes to the capture
// window instead, in that window's coordinates. Input for a disabled window is dropped.
BOOL InjectMouse(HWND window, UINT message, POINT clientPoint);

// Input from a desktop's devices. A key whose characters the desktop delivers separately (its
// text input) is marked `untranslated`: TranslateMessage makes no WM_CHAR from it. Keys pressed
// with Alt held, and F10, are `system` keys (WM_SYSKEYDOWN/WM_SYSKEYUP).
struct DesktopKey {
  WORD virtualKey = 0;
  bool down = true;
  bool system = false;
  bool untranslated = false;
};
BOOL InjectDesktopKey(HWND window, const DesktopKey& key);
// A button press (WM_[LRM]BUTTONDOWN) becomes the matching WM_[LRM]BUTTONDBLCLK when it follows
// a press of the same button on the same window within GetDoubleClickTime() and within
// SM_CXDOUBLECLK x SM_CYDOUBLECLK of it, and the window's class has CS_DBLCLKS; the press after a
// double click starts afresh. Everything else goes as InjectMouse.
BOOL InjectDesktopMouse(HWND window, UINT message, POINT clientPoint);
// WM_MOUSEWHEEL for the window under the mouse: `delta` in multiples of WHEEL_DELTA (positive
// away from the user), lParam the mouse position in screen coordinates.
BOOL InjectWheel(HWND window, int delta, POINT clientPoint);
// The desktop activated a top-level window (its window manager raised it, or a click gave it the
// focus): the window's thread makes it its active window (SetActiveWindow, WM_ACTIVATE) when it
// next reads its queue, before the input queued so far.
BOOL InjectDesktopActivation(HWND window);

}  // namespace ombrix::user
