/*
 * Feeds window messages and hook events into one active log, which the window procedure and the
 * hook reach through a global pointer. Record gives a window its name, applies the filter and
 * appends an entry; Take hands the entries over for comparison. A mutex guards names, filter and
 * entries, as window procedures may run on several threads.
 */
#include "tests/platform/user/message_log.h"

#include <algorithm>
#include <utility>

namespace ombrix::test {

namespace {

// Null while no log exists; logging windows then get default handling only.
MessageLog* g_active = nullptr;

LRESULT LogHook(int code, WPARAM wParam, LPARAM lParam) {
  if (MessageLog* log = MessageLog::Active()) log->Record(reinterpret_cast<HWND>(wParam), kHookEvent + code, wParam);
  // The log only watches: the next hook's answer decides.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// An absent wParam on either side matches any value, so this is not a strict equality.
bool operator==(const LoggedMessage& actual, const LoggedMessage& expected) {
  return actual.window == expected.window && actual.message == expected.message &&
         (!expected.wParam || !actual.wParam || *actual.wParam == *expected.wParam);
}

// Hook code 3 for "child" prints as "child:hook3".
std::ostream& operator<<(std::ostream& out, const LoggedMessage& entry) {
  out << entry.window << ":";
  if (entry.message >= kHookEvent)
    out << "hook" << (entry.message - kHookEvent);
  else
    out << "0x" << std::hex << entry.message << std::dec;
  if (entry.wParam) out << "(" << *entry.wParam << ")";
  return out;
}

MessageLog::MessageLog() {
  g_active = this;
  WNDCLASSEXW windowClass;
  windowClass.lpfnWndProc = LoggingWindowProc;
  windowClass.lpszClassName = ClassName();
  windowClass.cbWndExtra = 16;
  // The class outlives the log, so for later logs this registration fails and the existing class
  // serves.
  RegisterClassExW(&windowClass);
}

MessageLog::~MessageLog() {
  if (m_hook) UnhookWindowsHookEx(m_hook);
  g_active = nullptr;
}

MessageLog* MessageLog::Active() { return g_active; }

void MessageLog::Name(HWND hwnd, std::string name) {
  std::lock_guard lock(m_mutex);
  m_names[hwnd] = std::move(name);
}

void MessageLog::NameNext(std::string name) {
  std::lock_guard lock(m_mutex);
  m_pending.push_back(std::move(name));
}

void MessageLog::KeepOnly(std::vector<UINT> messages) {
  std::lock_guard lock(m_mutex);
  m_keep = std::move(messages);
}

void MessageLog::RecordHooks() { m_hook = SetWindowsHookExW(WH_CBT, LogHook, nullptr, 0); }

void MessageLog::Record(HWND hwnd, UINT message, WPARAM wParam) {
  std::lock_guard lock(m_mutex);
  // Naming comes before the filter, so even a dropped message uses up the next pending name.
  if (hwnd && !m_names.count(hwnd) && !m_pending.empty()) {
    m_names[hwnd] = m_pending.front();
    m_pending.erase(m_pending.begin());
  }
  if (!m_keep.empty() && std::find(m_keep.begin(), m_keep.end(), message) == m_keep.end()) return;
  auto name = m_names.find(hwnd);
  m_entries.push_back(LoggedMessage{name == m_names.end() ? "?" : name->second, message, wParam});
}

std::vector<LoggedMessage> MessageLog::Take() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_entries, {});
}

LRESULT LoggingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MessageLog* log = MessageLog::Active()) log->Record(hwnd, message, wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND CreateLoggedWindow(DWORD style, HWND parent, int id, RECT rect) {
  // The edges become a size: the default rectangle gives 100 by 50 at (10, 20).
  return CreateWindowExW(0, MessageLog::ClassName(), u"logged", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr,
                         nullptr);
}

}  // namespace ombrix::test
