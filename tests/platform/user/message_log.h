// Records the messages that windows receive and the WH_CBT hook events, under names given to
// the windows, so that tests compare sequences against tables.
#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/user/winuser.h"

namespace ombrix::test {

// Hook events are logged as kHookEvent + code, for the window in wParam.
constexpr UINT kHookEvent = 0x10000;

struct LoggedMessage {
  std::string window;
  UINT message = 0;
  std::optional<WPARAM> wParam;  // compared only when the expectation gives it
};
bool operator==(const LoggedMessage& actual, const LoggedMessage& expected);
std::ostream& operator<<(std::ostream& out, const LoggedMessage& entry);

class MessageLog {
 public:
  MessageLog();
  ~MessageLog();
  void Name(HWND hwnd, std::string name);
  // The next window that the log meets without a name gets this one.
  void NameNext(std::string name);
  // Messages of interest; an empty set keeps all.
  void KeepOnly(std::vector<UINT> messages);
  std::vector<LoggedMessage> Take();
  // Hooks the calling thread's WH_CBT events into the log.
  void RecordHooks();

  static LPCWSTR ClassName() { return u"OmbrixLoggedWindow"; }
  static MessageLog* Active();
  void Record(HWND hwnd, UINT message, WPARAM wParam);

 private:
  std::mutex m_mutex;
  std::unordered_map<HWND, std::string> m_names;
  std::vector<std::string> m_pending;
  std::vector<UINT> m_keep;
  std::vector<LoggedMessage> m_entries;
  HHOOK m_hook = nullptr;
};

// Records the message in the active log, then handles it with DefWindowProcW.
LRESULT LoggingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A logging window of the test's class.
HWND CreateLoggedWindow(DWORD style, HWND parent, int id = 0, RECT rect = RECT{10, 20, 110, 70});

}  // namespace ombrix::test
