/*
 * Keeps the records of windows, window classes and thread queues, and links the windows into a
 * tree under two roots, the desktop and a root for message windows. The lookups and changes take
 * no lock: the caller holds the manager's lock across them and while it uses the raw pointers they
 * return. A thread's queue is made by its first CurrentQueue call and taken down by ThreadEnded
 * when the thread exits. Remove and ThreadEnded collect undelivered messages, whose handlers
 * NotifyUndelivered runs later, once the lock is released.
 */
#include "platform/user/detail/window_manager.h"

#include <algorithm>

#include "platform/base/thread.h"
#include "platform/user/desktop_observer.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace ombrix::user::detail {

namespace {

// Ends the thread's queue when the thread ends: its windows go (without messages, as the
// thread can no longer handle them) and the records of its unread messages are handed back.
struct QueueOwner {
  DWORD threadId = 0;
  ~QueueOwner() {
    // Zero means that the thread never got a queue, so there is nothing to end.
    if (!threadId) return;
    DiscardedMessages discarded;
    {
      auto guard = Manager().Lock();
      discarded = Manager().ThreadEnded(threadId);
    }
    // The handlers run after the block above has released the lock, so they are free to call into
    // the window manager.
    NotifyUndelivered(discarded);
  }
};
thread_local QueueOwner t_queueOwner;

std::shared_ptr<WindowClass> MakeRootClass(const char16_t* name) {
  auto root = std::make_shared<WindowClass>();
  root->name = name;
  root->key = ToLower(name);
  root->system = true;
  root->proc = DefWindowProcW;
  return root;
}

}  // namespace

DWORD CurrentThreadId() {
  // Asked on every call into the window manager; the kernel's answer is a system call.
  thread_local const DWORD id = GetCurrentThreadId();
  return id;
}

// Folds only A to Z, so class names that differ in the case of other letters stay different.
std::u16string ToLower(std::u16string_view text) {
  std::u16string lower(text);
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return lower;
}

WindowManager& WindowManager::Get() {
  // Never destroyed: threads that outlive main's return may still use it.
  static WindowManager* manager = new WindowManager();
  return *manager;
}

WindowManager::WindowManager() {
  // The roots are entered straight into the maps, not through Insert, so they are not counted as
  // windows of their class and no change is announced.
  auto makeRoot = [this](const char16_t* className, DWORD style) {
    auto root = std::make_shared<Window>();
    root->handle = NewHandle();
    root->windowClass = MakeRootClass(className);
    classes.push_back(root->windowClass);
    root->proc = DefWindowProcW;
    root->style = style;
    root->rect = RECT{0, 0, 1280, 1024};
    windows[root->handle] = root;
    return root->handle;
  };
  desktop = makeRoot(u"#32769", WS_VISIBLE | WS_POPUP | WS_CLIPCHILDREN);
  // This root lacks WS_VISIBLE, and IsVisibleLocked accepts only windows whose chain ends at the
  // desktop, so nothing below it ever counts as visible.
  messageRoot = makeRoot(u"Message", WS_POPUP);
}

HWND WindowManager::NewHandle() {
  m_nextHandle += 4;
  return reinterpret_cast<HWND>(m_nextHandle);
}

Window* WindowManager::Find(HWND hwnd) {
  auto found = windows.find(hwnd);
  return found == windows.end() ? nullptr : found->second.get();
}

// For callers that need the record to outlive its removal from the map, as Remove does.
std::shared_ptr<Window> WindowManager::FindShared(HWND hwnd) {
  auto found = windows.find(hwnd);
  return found == windows.end() ? nullptr : found->second;
}

ThreadQueue* WindowManager::QueueOf(DWORD threadId) {
  auto found = queues.find(threadId);
  return found == queues.end() ? nullptr : found->second.get();
}

ThreadQueue& WindowManager::CurrentQueue() {
  DWORD threadId = CurrentThreadId();
  if (auto* queue = QueueOf(threadId)) return *queue;
  auto queue = std::make_shared<ThreadQueue>();
  queue->threadId = threadId;
  queues[threadId] = queue;
  // Arms the thread's QueueOwner; without this, the queue and the thread's windows would remain
  // after the thread ends.
  t_queueOwner.threadId = threadId;
  return *queue;
}

// Wakes the threads waiting for the tree to change, then tells the observer, which may be called
// here with the manager's lock held.
void WindowManager::TreeChanged() {
  m_treeChanged.notify_all();
  if (DesktopObserver* observer = CurrentDesktopObserver()) observer->WindowsChanged();
}

void WindowManager::Wake(DWORD threadId) {
  if (auto* queue = QueueOf(threadId)) queue->Signal();
}

// The children are kept front to back. A null insertAfter puts the window first, the value 1 puts
// it last, and a sibling puts it right behind that one: X after A turns {A, B} into {A, X, B}. A
// handle that is not among the siblings counts as null. Moving a window needs Unlink first, or it
// would be listed twice.
void WindowManager::Link(Window& window, HWND parent, HWND insertAfter) {
  window.parent = parent;
  Window* parentWindow = Find(parent);
  if (!parentWindow) return;
  auto& siblings = parentWindow->children;
  auto position = siblings.begin();
  if (insertAfter == reinterpret_cast<HWND>(1)) {
    position = siblings.end();
  } else if (insertAfter) {
    auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
    if (after != siblings.end()) position = after + 1;
  }
  siblings.insert(position, window.handle);
}

void WindowManager::Unlink(Window& window) {
  if (Window* parentWindow = Find(window.parent)) std::erase(parentWindow->children, window.handle);
}

void WindowManager::Insert(std::shared_ptr<Window> window) {
  // Paired with the decrement in Remove, so the count tells how many windows of the class are
  // alive.
  window->windowClass->windowCount++;
  windows[window->handle] = std::move(window);
  TreeChanged();
}

// Removes the children first, then the window and what its thread's queue holds for it. Posted
// messages go to the caller's list with their handlers, while input and timers are just dropped.
// An unknown handle is ignored, which ThreadEnded relies on when a parent has already taken its
// children along.
void WindowManager::Remove(HWND hwnd, DiscardedMessages& discarded) {
  auto window = FindShared(hwnd);
  if (!window) return;
  // Works on a copy, because each child's Unlink erases it from this window's list.
  for (HWND child : std::vector<HWND>(window->children)) Remove(child, discarded);
  Unlink(*window);
  window->windowClass->windowCount--;
  // The shared pointer taken above keeps the record alive for the steps below.
  windows.erase(hwnd);
  if (ThreadQueue* queue = QueueOf(window->threadId)) {
    for (auto it = queue->posted.begin(); it != queue->posted.end();) {
      if (it->hwnd == hwnd) {
        auto handler = window->undelivered.find(it->message);
        discarded.push_back({*it, handler == window->undelivered.end() ? nullptr : handler->second});
        it = queue->posted.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(queue->input, [hwnd](const InputEvent& event) { return event.window == hwnd; });
    std::erase_if(queue->timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
    if (queue->focus == hwnd) queue->focus = nullptr;
    if (queue->active == hwnd) queue->active = nullptr;
    if (queue->capture == hwnd) queue->capture = nullptr;
    if (queue->tracking.hwnd == hwnd) queue->tracking = MouseTracking{};
  }
  if (foreground == hwnd) foreground = nullptr;
  if (mouseWindow == hwnd) mouseWindow = nullptr;
  TreeChanged();
}

DiscardedMessages WindowManager::ThreadEnded(DWORD threadId) {
  DiscardedMessages discarded;
  auto found = queues.find(threadId);
  if (found == queues.end()) return discarded;
  // Holds the queue past its erasure from the map, and so until the function returns.
  auto queue = found->second;
  // The handles are gathered first, since Remove erases from the map that this loop walks.
  std::vector<HWND> owned;
  for (auto& [handle, window] : windows)
    if (window->threadId == threadId) owned.push_back(handle);
  for (HWND hwnd : owned) Remove(hwnd, discarded);
  // What is left belongs to none of the removed windows, so the handlers registered with the queue
  // itself apply.
  for (const MSG& message : queue->posted) {
    auto handler = queue->undelivered.find(message.message);
    discarded.push_back({message, handler == queue->undelivered.end() ? nullptr : handler->second});
  }
  queue->posted.clear();
  for (auto& sent : queue->incoming) {
    // Marks messages sent by other threads as finished without a result and wakes their senders,
    // which would otherwise wait for an answer from a thread that is gone.
    sent->done = true;
    if (sent->sender) sent->sender->Signal();
  }
  queue->incoming.clear();
  queue->alive = false;
  std::erase_if(hooks, [threadId](const Hook& hook) { return hook.threadId == threadId; });
  queues.erase(found);
  return discarded;
}

// An atom is matched whatever the instance. For a name, a class registered by the same instance
// wins at once, even over a system class found earlier; otherwise a system class comes before a
// CS_GLOBALCLASS one of another instance.
std::shared_ptr<WindowClass> WindowManager::FindClass(LPCWSTR name, HINSTANCE instance) {
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    for (auto& windowClass : classes)
      if (windowClass->atom == atom) return windowClass;
    return nullptr;
  }
  std::u16string key = ToLower(name);
  std::shared_ptr<WindowClass> system;
  std::shared_ptr<WindowClass> global;
  for (auto& windowClass : classes) {
    if (windowClass->key != key) continue;
    if (windowClass->system) {
      system = windowClass;
    } else if (windowClass->instance == instance) {
      return windowClass;
    } else if (windowClass->style & CS_GLOBALCLASS) {
      global = windowClass;
    }
  }
  return system ? system : global;
}

void NotifyUndelivered(const DiscardedMessages& messages) {
  for (const Discarded& discarded : messages)
    if (discarded.handler) discarded.handler(discarded.message);
}

// Each window's rect is relative to its parent, so the origins add up along the chain: a child at
// (10, 20) in a top-level window at (100, 50) starts at (110, 70).
POINT ScreenOrigin(WindowManager& manager, const Window& window) {
  POINT origin{window.rect.left, window.rect.top};
  for (Window* parent = manager.Find(window.parent); parent; parent = manager.Find(parent->parent)) {
    origin.x += parent->rect.left;
    origin.y += parent->rect.top;
  }
  return origin;
}

// A window is visible only if it and all its ancestors up to the desktop have WS_VISIBLE; one
// hidden parent hides the whole branch.
bool IsVisibleLocked(WindowManager& manager, const Window& window) {
  for (const Window* current = &window; current; current = manager.Find(current->parent)) {
    if (!(current->style & WS_VISIBLE)) return false;
    if (current->handle == manager.desktop) return true;
  }
  return false;
}

// A window is not its own descendant, as the first comparison already looks at the parent.
bool IsDescendant(WindowManager& manager, HWND ancestor, HWND hwnd) {
  for (Window* current = manager.Find(hwnd); current; current = manager.Find(current->parent))
    if (current->parent == ancestor) return true;
  return false;
}

// Clips the area to the client rectangle and merges it into the pending one. In a 100 by 50
// window, {-10, 20, 40, 80} becomes {0, 20, 40, 50}. A null rect means the whole window, and an
// area that is empty after clipping changes nothing.
void InvalidateLocked(WindowManager& manager, Window& window, const RECT* rect, bool erase) {
  RECT client{0, 0, window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
  RECT area = rect ? *rect : client;
  area.left = std::max(area.left, client.left);
  area.top = std::max(area.top, client.top);
  area.right = std::min(area.right, client.right);
  area.bottom = std::min(area.bottom, client.bottom);
  if (area.left >= area.right || area.top >= area.bottom) return;
  // The pending area is a single bounding rectangle, so {0, 0, 10, 10} and {50, 20, 60, 30} become
  // {0, 0, 60, 30}, including the gap between them.
  if (window.invalid) {
    window.updateRect.left = std::min(window.updateRect.left, area.left);
    window.updateRect.top = std::min(window.updateRect.top, area.top);
    window.updateRect.right = std::max(window.updateRect.right, area.right);
    window.updateRect.bottom = std::max(window.updateRect.bottom, area.bottom);
  } else {
    window.updateRect = area;
  }
  window.invalid = true;
  // A request to erase sticks: a later call without it does not cancel it.
  window.erase = window.erase || erase;
  // The owning thread may be asleep in its message loop and has to wake to find the paint work.
  manager.Wake(window.threadId);
}

}  // namespace ombrix::user::detail
