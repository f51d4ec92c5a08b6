/*
 * Ties C++ objects to windows and carries window messages to them. During CreateEx a thread hook
 * catches the new handle and calls SubclassWindow, which records the pair in g_permanent and puts
 * AfxWndProc in place of the window's procedure. AfxWndProc finds the object by handle, pushes the
 * message on t_current and calls WindowProc; a handler that wants the standard behaviour calls
 * Default, which reads the top of that stack. WM_NCDESTROY undoes the tie. The remaining methods
 * mostly forward to the system call of the same name, turning returned handles into objects with
 * FromHandle.
 */
#include "platform/framework/wnd.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/thread.h"
#include "platform/user/cursor.h"
#include "platform/user/focus.h"
#include "platform/user/hooks.h"
#include "platform/user/paint.h"
#include "platform/user/timers.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace {

constexpr LPCWSTR kFrameworkClass = u"OmbrixFrameworkWnd";

// Windows with an attached object, for every thread.
std::mutex g_permanentLock;
// Guarded by g_permanentLock. The map does not own the objects; the destructor of CWnd takes its
// own entry out.
std::unordered_map<HWND, CWnd*> g_permanent;

// Objects that FromHandle made for windows without one, per thread.
thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> t_temporary;

// The messages being handled on this thread, innermost last, for Default().
struct CurrentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// A stack, because a handler can send a message that is handled before the handler returns. If
// OnSize moves a child of the same thread, the child's messages are pushed above WM_SIZE and
// popped again, so a later Default() in OnSize still sees WM_SIZE.
thread_local std::vector<CurrentMessage> t_current;

// The object that the window being created on this thread is to be attached to.
thread_local CWnd* t_creating = nullptr;
// Set while the outermost CreateEx of this thread runs; nested creations find it non-null and
// leave it alone.
thread_local HHOOK t_creationHook = nullptr;
thread_local bool t_attachingAtCreation = false;

// The system calls this with HCBT_CREATEWND once the window exists but before it gets its first
// message; wParam is the new handle. Attaching here lets the object see even the earliest creation
// messages.
LRESULT CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_creating) {
    CWnd* object = t_creating;
    // Cleared before attaching, so that a window created from PreSubclassWindow or from a creation
    // handler is not taken for this object's window.
    t_creating = nullptr;
    t_attachingAtCreation = true;
    object->SubclassWindow(reinterpret_cast<HWND>(wParam));
    t_attachingAtCreation = false;
  }
  return CallNextHookEx(t_creationHook, code, wParam, lParam);
}

void RegisterFrameworkClass() {
  // A function-local static is initialised once even when threads race here, so the class is
  // registered a single time.
  [[maybe_unused]] static const bool registered = [] {
    WNDCLASSEXW windowClass;
    // Without CS_DBLCLKS a window gets plain button-down messages in place of double-click
    // messages.
    windowClass.style = CS_DBLCLKS | CS_GLOBALCLASS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFrameworkClass;
    return RegisterClassExW(&windowClass) != 0;
  }();
}

void ForgetStaleTemporaries() {
  std::erase_if(t_temporary, [](const auto& entry) { return !IsWindow(entry.first); });
}

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  if (!m_hWnd) return;
  // By now the derived parts are gone and virtual calls reach CWnd's own versions, so the
  // destruction messages sent here run no handler of a derived class. A class that needs them must
  // destroy its window earlier.
  if (GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId())
    ::DestroyWindow(m_hWnd);
  // A window that outlives its object (one already being destroyed, or of another thread)
  // gets its own procedure back for the messages it still receives.
  UnsubclassWindow();
}

// The lock covers the lookup alone; it does not keep the returned object alive.
CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard lock(g_permanentLock);
  auto found = g_permanent.find(hwnd);
  return found == g_permanent.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hwnd)) return permanent;
  // Temporaries of destroyed windows are freed here, not at the moment the window goes.
  ForgetStaleTemporaries();
  auto& temporary = t_temporary[hwnd];
  if (!temporary) {
    temporary = std::make_unique<CWnd>();
    temporary->m_hWnd = hwnd;  // not attached: the object never outlives its entry here
  }
  return temporary.get();
}

// Keeps the relation one to one: refuses a null handle, an object that already has a window and a
// window that already has an object.
BOOL CWnd::Attach(HWND hwnd) {
  if (!hwnd || m_hWnd) return FALSE;
  std::lock_guard lock(g_permanentLock);
  if (g_permanent.count(hwnd)) return FALSE;
  g_permanent[hwnd] = this;
  m_hWnd = hwnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hwnd = m_hWnd;
  if (hwnd) {
    std::lock_guard lock(g_permanentLock);
    auto found = g_permanent.find(hwnd);
    // A temporary object holds a handle without being in the map, and the entry may belong to
    // another object, so the entry goes only when it is this object's.
    if (found != g_permanent.end() && found->second == this) g_permanent.erase(found);
  }
  m_hWnd = nullptr;
  return hwnd;
}

bool CWnd::IsAttachingAtCreation() { return t_attachingAtCreation; }

BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!Attach(hwnd)) return FALSE;
  // Runs with m_hWnd set but the old procedure still in place, so messages caused here do not yet
  // reach this object through AfxWndProc.
  PreSubclassWindow();
  auto previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
  // Storing AfxWndProc as the previous procedure would make DefWindowProc call back into
  // AfxWndProc without end.
  if (previous != AfxWndProc) m_pfnSuper = previous;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  // Must precede Detach, which clears the handle used here. When no previous procedure was saved,
  // the window's procedure stays as it is; if that is AfxWndProc, it finds no object and falls
  // back to DefWindowProcW.
  if (m_pfnSuper) SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  LPVOID param) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param) {
  if (m_hWnd) return FALSE;
  if (!className) {
    RegisterFrameworkClass();
    className = kFrameworkClass;
  }
  // A creation inside another (a child made in OnCreate) uses the hook already installed: two
  // hooks of one procedure could not tell which of them passes the chain on.
  const bool ownHook = t_creationHook == nullptr;
  if (ownHook) t_creationHook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
  // Saved and put back, so that a creation started while another is still waiting for its hook
  // call does not lose the outer object.
  CWnd* outerCreating = t_creating;
  t_creating = this;
  // The system takes a size, not corners: {10, 20, 110, 70} becomes position 10, 20 and size 100
  // by 50. For a child window the menu argument carries the control id.
  HWND hwnd = CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, param);
  // If creation failed before the hook ran, t_creating still points to this object; without this
  // line the next window on the thread would be attached to it.
  t_creating = outerCreating;
  if (ownHook) {
    UnhookWindowsHookEx(t_creationHook);
    t_creationHook = nullptr;
  }
  // A handle is not enough: the object must also still be attached to that window.
  return hwnd && m_hWnd == hwnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// TRUE means handled, and the answer travels separately in `result`, so a handler that answers 0
// still keeps the message from DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
  if (!entry) return FALSE;
  *result = entry->pfn(this, wParam, lParam);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The high word is the notification code and the low word the command id: wParam 0x030003E9
  // looks for code 0x300 from id 1001.
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, HIWORD(wParam), LOWORD(wParam));
  if (!entry) return FALSE;
  entry->pfn(this, wParam, lParam);
  return TRUE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
  if (!entry) return FALSE;
  *result = entry->pfn(this, wParam, lParam);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  if (t_current.empty()) return 0;
  // Copied, because default handling can bring nested messages whose push may move the vector's
  // elements.
  CurrentMessage current = t_current.back();
  return DefWindowProc(current.message, current.wParam, current.lParam);
}

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* object = CWnd::FromHandlePermanent(hwnd);
  if (!object) return DefWindowProcW(hwnd, message, wParam, lParam);
  t_current.push_back(CurrentMessage{message, wParam, lParam});
  LRESULT result = object->WindowProc(message, wParam, lParam);
  t_current.pop_back();
  // The map is asked again because WindowProc may have detached or deleted the object; comparing
  // pointers does not touch it. OnNcDestroy may delete it too, so nothing uses `object`
  // afterwards.
  if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == object) object->OnNcDestroy();
  return result;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) const {
  ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL repaint) const {
  ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) const {
  return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }

void CWnd::GetWindowText(std::u16string& text) const {
  // One extra character for the terminator: for "abc" the buffer has 4, the call reports 3 and the
  // resize drops the zero.
  text.assign(static_cast<size_t>(GetWindowTextLength()) + 1, u'\0');
  int length = ::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length));
}

CWnd* CWnd::SetFocus() const { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) const {
  DWORD style = GetStyle();
  // `add` wins over `remove` for a bit in both: style 6, remove 2, add 8 gives 12. FALSE means
  // that no bit changed.
  DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
  // The zeros are ignored thanks to SWP_NOMOVE and SWP_NOSIZE; the call serves to apply flags such
  // as SWP_FRAMECHANGED.
  if (flags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CWnd::Invalidate(BOOL erase) const { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) const { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() const { ::UpdateWindow(m_hWnd); }

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD)) const {
  return ::SetTimer(m_hWnd, id, elapse, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
CWnd* CWnd::SetCapture() const { return FromHandle(::SetCapture(m_hWnd)); }

// These handlers ignore their arguments, since Default() resends the message as it arrived. An
// override that passes changed values to the base version therefore changes nothing.
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }

void CWnd::OnNcDestroy() {
  // Detaching comes first because PostNcDestroy may delete the object, whose destructor must then
  // find m_hWnd null.
  UnsubclassWindow();
  PostNcDestroy();
}
