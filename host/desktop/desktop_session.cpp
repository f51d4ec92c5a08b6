#include "host/desktop/desktop_session.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/desktop/call_worker.h"
#include "host/desktop/virtual_keys.h"
#include "host/desktop/x_errors.h"
#include "platform/base/text_conversion.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/clipboard.h"
#include "platform/user/cursor.h"
#include "platform/user/desktop_observer.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::host::desktop {
namespace {

enum Notice : Sint32 { kWindows, kSurfaces, kCursor, kClipboard, kNoticeCount };

// The platform's side: records what changed and wakes the desktop thread with one SDL event
// per kind of change until that thread takes it.
class Notices final : public user::DesktopObserver {
 public:
  explicit Notices(Uint32 eventType) : m_eventType(eventType) {}

  void WindowsChanged() override { Push(kWindows); }
  void SurfaceChanged(HWND root) override {
    {
      std::lock_guard lock(m_mutex);
      m_dirty.insert(root);
    }
    Push(kSurfaces);
  }
  void CursorChanged(HCURSOR cursor) override {
    m_cursor.store(cursor);
    Push(kCursor);
  }
  void ClipboardChanged() override { Push(kClipboard); }

  // The desktop thread takes a notice before it acts on it, so that later changes wake it again.
  void Take(Sint32 notice) { m_pending[static_cast<std::size_t>(notice)].store(false); }
  std::set<HWND> TakeDirty() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_dirty, {});
  }
  HCURSOR cursor() const { return m_cursor.load(); }
  Uint32 eventType() const { return m_eventType; }

 private:
  void Push(Notice notice) {
    if (m_pending[static_cast<std::size_t>(notice)].exchange(true)) return;
    SDL_Event event{};
    event.type = m_eventType;
    event.user.code = notice;
    SDL_PushEvent(&event);
  }

  Uint32 m_eventType;
  std::array<std::atomic<bool>, kNoticeCount> m_pending{};
  std::mutex m_mutex;
  std::set<HWND> m_dirty;
  std::atomic<HCURSOR> m_cursor{nullptr};
};

struct Mirror {
  SDL_Window* sdl = nullptr;
  HWND owner = nullptr;  // gets the keys back when this window goes with them
  RECT rect{};  // as the desktop shows it, in screen coordinates
  std::u16string title;
  // Moves and sizes from the desktop not yet applied to the platform's window.
  std::shared_ptr<std::atomic<int>> outstanding = std::make_shared<std::atomic<int>>(0);
};

std::u16string ClassOf(HWND window) {
  char16_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::u16string TextOf(HWND window) {
  char16_t text[512] = {};
  InternalGetWindowText(window, text, 512);
  return text;
}

bool EqualRects(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr char16_t kMenuClass[] = u"#32768";
constexpr char16_t kTooltipClass[] = u"tooltips_class32";

// The desktop window kind of a platform window.
Uint32 KindFlags(HWND window) {
  const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const std::u16string className = ClassOf(window);
  if (className == kMenuClass) return SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  if (className == kTooltipClass) return SDL_WINDOW_TOOLTIP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  Uint32 flags = 0;
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  return flags;
}

// Menus and tooltips take the keys while they are up but never become the active window.
bool Activates(HWND window) {
  const std::u16string className = ClassOf(window);
  return className != kMenuClass && className != kTooltipClass &&
         !(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)) & WS_EX_NOACTIVATE);
}

std::vector<HWND> VisibleTopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM list) -> BOOL {
        RECT rect{};
        GetWindowRect(window, &rect);
        if (IsWindowVisible(window) && rect.right > rect.left && rect.bottom > rect.top)
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The deepest visible, enabled window under a screen point, starting at `root`.
HWND DeepestWindowAt(HWND root, POINT screen) {
  HWND current = root;
  for (;;) {
    HWND hit = nullptr;
    for (HWND child = GetWindow(current, GW_CHILD); child && !hit; child = GetWindow(child, GW_HWNDNEXT)) {
      RECT rect{};
      GetWindowRect(child, &rect);
      if (IsWindowVisible(child) && IsWindowEnabled(child) && Contains(rect, screen)) hit = child;
    }
    if (!hit) return current;
    current = hit;
  }
}

UINT ButtonMessage(Uint8 button, bool down) {
  switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
  }
}

SDL_SystemCursor SystemCursorOf(HCURSOR cursor) {
  const std::pair<LPCWSTR, SDL_SystemCursor> table[] = {
      {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},       {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},
      {IDC_CROSS, SDL_SYSTEM_CURSOR_CROSSHAIR},   {IDC_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
      {IDC_SIZENESW, SDL_SYSTEM_CURSOR_SIZENESW}, {IDC_SIZEWE, SDL_SYSTEM_CURSOR_SIZEWE},
      {IDC_SIZENS, SDL_SYSTEM_CURSOR_SIZENS},     {IDC_SIZEALL, SDL_SYSTEM_CURSOR_SIZEALL},
      {IDC_NO, SDL_SYSTEM_CURSOR_NO},             {IDC_HAND, SDL_SYSTEM_CURSOR_HAND},
      {IDC_APPSTARTING, SDL_SYSTEM_CURSOR_WAITARROW},
  };
  for (const auto& [id, sdl] : table)
    if (LoadCursorW(nullptr, id) == cursor) return sdl;
  return SDL_SYSTEM_CURSOR_ARROW;
}

// The desktop's connection is opened once and kept for the process: the libraries behind it
// (the display's extensions, the session bus) are loaded for good, as they would be in any
// desktop program, rather than loaded and dropped with each session.
bool OpenDesktop() {
  static const bool opened = [] {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") ToleratePassingWindows();
    return true;
  }();
  return opened;
}

}  // namespace

class DesktopSession::Impl {
 public:
  Impl() {
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A click that activates a window also acts in it, as on the platform's own desktop.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The platform's images are copied into the window system's own framebuffer; a GL renderer
    // behind the window surfaces would only add its threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_ok = OpenDesktop();
    if (!m_ok) return;
    m_notices = std::make_unique<Notices>(SDL_RegisterEvents(1));
    user::SetDesktopObserver(m_notices.get());
    SDL_StartTextInput();
  }

  ~Impl() {
    if (!m_ok) return;
    user::SetDesktopObserver(nullptr);
    m_worker.reset();
    for (auto& [window, mirror] : m_mirrors) SDL_DestroyWindow(mirror.sdl);
    for (auto& [kind, cursor] : m_cursors) SDL_FreeCursor(cursor);
  }

  bool ok() const { return m_ok; }

  void Run(const std::function<bool()>& finished) {
    Reconcile();
    SDL_Event event;
    while (!finished() && SDL_WaitEvent(&event)) Handle(event);
  }

 private:
  void Handle(const SDL_Event& event) {
    if (event.type == m_notices->eventType()) return HandleNotice(event.user.code);
    switch (event.type) {
      case SDL_WINDOWEVENT: return HandleWindowEvent(event.window);
      case SDL_MOUSEMOTION: return Mouse(event.motion.windowID, WM_MOUSEMOVE, event.motion.x, event.motion.y);
      case SDL_MOUSEBUTTONDOWN: FocusOnClick(event.button.windowID); [[fallthrough]];
      case SDL_MOUSEBUTTONUP:
        return Mouse(event.button.windowID, ButtonMessage(event.button.button, event.type == SDL_MOUSEBUTTONDOWN),
                     event.button.x, event.button.y);
      case SDL_MOUSEWHEEL: return Wheel(event.wheel);
      case SDL_KEYDOWN:
      case SDL_KEYUP: return Key(event.key);
      case SDL_TEXTINPUT: return Text(event.text);
      case SDL_CLIPBOARDUPDATE: return ImportClipboard();
      case SDL_QUIT: return CloseAll();
      default: return;
    }
  }

  void HandleNotice(Sint32 notice) {
    m_notices->Take(notice);
    switch (notice) {
      case kWindows: return Reconcile();
      case kSurfaces:
        for (HWND root : m_notices->TakeDirty()) Present(root);
        return;
      case kCursor: return ShowCursor(m_notices->cursor());
      case kClipboard: return ExportClipboard();
      default: return;
    }
  }

  // Brings the desktop windows in line with the platform's visible top-level windows.
  void Reconcile() {
    const std::vector<HWND> windows = VisibleTopLevelWindows();
    HWND keysBack = nullptr;
    for (auto it = m_mirrors.begin(); it != m_mirrors.end();) {
      if (std::find(windows.begin(), windows.end(), it->first) != windows.end()) {
        ++it;
        continue;
      }
      if (SDL_GetKeyboardFocus() == it->second.sdl) keysBack = it->second.owner;
      m_windowIds.erase(SDL_GetWindowID(it->second.sdl));
      SDL_DestroyWindow(it->second.sdl);
      it = m_mirrors.erase(it);
    }
    for (HWND window : windows) {
      auto found = m_mirrors.find(window);
      if (found == m_mirrors.end())
        Create(window);
      else
        Update(window, found->second);
    }
    if (keysBack) GiveKeysTo(keysBack);
  }

  // A window that goes with the keyboard focus (a menu, a dialog) hands it to its owner: the
  // window system would otherwise leave it with no window, and the next keys would be lost.
  void GiveKeysTo(HWND window) {
    auto found = m_mirrors.find(window);
    if (found != m_mirrors.end()) SDL_SetWindowInputFocus(found->second.sdl);
  }

  void Create(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    Mirror mirror;
    mirror.rect = rect;
    mirror.title = TextOf(window);
    mirror.owner = GetWindow(window, GW_OWNER);
    mirror.sdl = SDL_CreateWindow(WideToUtf8(mirror.title).c_str(), rect.left, rect.top, rect.right - rect.left,
                                  rect.bottom - rect.top, SDL_WINDOW_SHOWN | KindFlags(window));
    if (!mirror.sdl) return;
    if (auto owner = m_mirrors.find(mirror.owner); owner != m_mirrors.end())
      SDL_SetWindowModalFor(mirror.sdl, owner->second.sdl);
    m_windowIds[SDL_GetWindowID(mirror.sdl)] = window;
    m_mirrors[window] = mirror;
    Present(window);
  }

  void Update(HWND window, Mirror& mirror) {
    if (std::u16string title = TextOf(window); title != mirror.title) {
      mirror.title = title;
      SDL_SetWindowTitle(mirror.sdl, WideToUtf8(title).c_str());
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    // While the desktop's own moves are on their way, the platform's rectangle is older news.
    if (*mirror.outstanding > 0 || EqualRects(rect, mirror.rect)) return;
    mirror.rect = rect;
    SDL_SetWindowPosition(mirror.sdl, rect.left, rect.top);
    SDL_SetWindowSize(mirror.sdl, rect.right - rect.left, rect.bottom - rect.top);
    Present(window);
  }

  void Present(HWND window) {
    auto found = m_mirrors.find(window);
    if (found == m_mirrors.end()) return;
    SDL_Surface* target = SDL_GetWindowSurface(found->second.sdl);
    if (!target) return;
    gdi::ReadWindowSurface(window, [target](const std::uint32_t* pixels, int width, int height) {
      SDL_ConvertPixels(std::min(width, target->w), std::min(height, target->h), SDL_PIXELFORMAT_RGB888, pixels,
                        width * 4, target->format->format, target->pixels, target->pitch);
    });
    SDL_UpdateWindowSurface(found->second.sdl);
  }

  HWND WindowOf(Uint32 windowId) const {
    auto found = m_windowIds.find(windowId);
    return found == m_windowIds.end() ? nullptr : found->second;
  }

  // Keys and text go to the desktop's focus window, else to the one under the mouse (a
  // display without a window manager gives nobody the focus).
  HWND KeyWindowOf(Uint32 windowId) const {
    if (HWND window = WindowOf(windowId)) return window;
    SDL_Window* underMouse = SDL_GetMouseFocus();
    return underMouse ? WindowOf(SDL_GetWindowID(underMouse)) : nullptr;
  }

  // A click gives its window the keyboard focus, as window managers do.
  void FocusOnClick(Uint32 windowId) {
    SDL_Window* clicked = SDL_GetWindowFromID(windowId);
    if (clicked && SDL_GetKeyboardFocus() != clicked) SDL_SetWindowInputFocus(clicked);
  }

  void HandleWindowEvent(const SDL_WindowEvent& event) {
    HWND window = WindowOf(event.windowID);
    if (!window) return;
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE: PostMessageW(window, WM_CLOSE, 0, 0); return;
      case SDL_WINDOWEVENT_EXPOSED: Present(window); return;
      case SDL_WINDOWEVENT_MOVED: Place(window, event.data1, event.data2, std::nullopt); return;
      case SDL_WINDOWEVENT_SIZE_CHANGED: Place(window, std::nullopt, std::nullopt, SDL_Point{event.data1, event.data2}); return;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (Activates(window)) user::InjectDesktopActivation(window);
        ImportClipboard();
        return;
      default: return;
    }
  }

  // The desktop moved or sized a window: the platform's window follows (WM_MOVE, WM_SIZE).
  void Place(HWND window, std::optional<int> x, std::optional<int> y, std::optional<SDL_Point> size) {
    Mirror& mirror = m_mirrors[window];
    RECT& rect = mirror.rect;
    if (x && y && *x == rect.left && *y == rect.top) return;
    if (size && size->x == rect.right - rect.left && size->y == rect.bottom - rect.top) return;
    if (x && y) rect = RECT{*x, *y, *x + rect.right - rect.left, *y + rect.bottom - rect.top};
    if (size) rect = RECT{rect.left, rect.top, rect.left + size->x, rect.top + size->y};
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (size ? SWP_NOMOVE : SWP_NOSIZE);
    ++*mirror.outstanding;
    m_worker->Post([window, rect, flags, outstanding = mirror.outstanding] {
      SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
      --*outstanding;
    });
  }

  void Mouse(Uint32 windowId, UINT message, int x, int y) {
    HWND root = WindowOf(windowId);
    if (!root || !message) return;
    RECT bounds{};
    GetWindowRect(root, &bounds);
    const POINT screen{bounds.left + x, bounds.top + y};
    HWND target = DeepestWindowAt(root, screen);
    POINT client = screen;
    ScreenToClient(target, &client);
    user::InjectDesktopMouse(target, message, client);
  }

  void Wheel(const SDL_MouseWheelEvent& event) {
    HWND root = WindowOf(event.windowID);
    if (!root || event.y == 0) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    RECT bounds{};
    GetWindowRect(root, &bounds);
    const POINT screen{bounds.left + x, bounds.top + y};
    HWND target = DeepestWindowAt(root, screen);
    POINT client = screen;
    ScreenToClient(target, &client);
    const int direction = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    user::InjectWheel(target, event.y * direction * WHEEL_DELTA, client);
  }

  void Key(const SDL_KeyboardEvent& event) {
    HWND root = KeyWindowOf(event.windowID);
    const WORD virtualKey = VirtualKeyOf(event.keysym.sym);
    if (!root || !virtualKey) return;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    const bool control = (event.keysym.mod & KMOD_CTRL) != 0;
    user::DesktopKey key;
    key.virtualKey = virtualKey;
    key.down = event.type == SDL_KEYDOWN;
    key.system = (alt && !control) || virtualKey == VK_F10;
    // Text input brings the characters of plain presses (accents and other scripts included).
    key.untranslated = TypesCharacter(event.keysym.sym) && !alt && !control;
    user::InjectDesktopKey(root, key);
  }

  void Text(const SDL_TextInputEvent& event) {
    HWND root = KeyWindowOf(event.windowID);
    if (!root) return;
    for (char16_t unit : Utf8ToWide(event.text)) {
      user::InjectKey(root, VK_PACKET, true, unit);
      user::InjectKey(root, VK_PACKET, false, unit);
    }
  }

  void ShowCursor(HCURSOR cursor) {
    if (!cursor) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    const SDL_SystemCursor kind = SystemCursorOf(cursor);
    SDL_Cursor*& shown = m_cursors[kind];
    if (!shown) shown = SDL_CreateSystemCursor(kind);
    SDL_SetCursor(shown);
    SDL_ShowCursor(SDL_ENABLE);
  }

  // Text copied in the platform goes to the desktop's clipboard, and the reverse; the text last
  // exchanged is remembered so that neither side echoes the other.
  void ExportClipboard() {
    const std::u16string text = user::TextOnClipboard(nullptr);
    if (text.empty() || text == m_clipboard) return;
    m_clipboard = text;
    SDL_SetClipboardText(WideToUtf8(text).c_str());
  }

  void ImportClipboard() {
    if (!SDL_HasClipboardText()) return;
    char* utf8 = SDL_GetClipboardText();
    const std::u16string text = Utf8ToWide(utf8 ? utf8 : "");
    SDL_free(utf8);
    if (text.empty() || text == m_clipboard) return;
    m_clipboard = text;
    user::PutTextOnClipboard(nullptr, text);
  }

  // The desktop asked the program to end (a signal): every window is asked to close.
  void CloseAll() {
    for (const auto& [window, mirror] : m_mirrors) PostMessageW(window, WM_CLOSE, 0, 0);
  }

  bool m_ok = false;
  std::unique_ptr<Notices> m_notices;
  std::unique_ptr<CallWorker> m_worker = std::make_unique<CallWorker>();
  std::map<HWND, Mirror> m_mirrors;
  std::map<Uint32, HWND> m_windowIds;
  std::map<SDL_SystemCursor, SDL_Cursor*> m_cursors;
  std::u16string m_clipboard;
};

DesktopSession::DesktopSession() : m_impl(std::make_unique<Impl>()) {}
DesktopSession::~DesktopSession() = default;
bool DesktopSession::ok() const { return m_impl->ok(); }
void DesktopSession::Run(const std::function<bool()>& finished) { m_impl->Run(finished); }

}  // namespace ombrix::host::desktop

// Read by the leak checker of sanitizer builds only: the session bus library that SDL opens
// keeps one block that it never frees, whatever its user does.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
