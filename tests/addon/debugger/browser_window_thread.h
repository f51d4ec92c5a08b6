// A browser window's thread for the debugger's tests: a script thread with one window that
// stands for the notifier bar and the panel, collecting the error records and evaluation
// answers posted to it and running the marker script when asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <mutex>
#include <vector>

#include "addon/console/js_error_info.h"
#include "host/script/script_thread.h"
#include "addon/module/evaluate_expression_data.h"

namespace ombrix::test {

class BrowserWindowThread {
 public:
  // With `notifier` the window is filed as the thread's notifier bar.
  explicit BrowserWindowThread(bool notifier = true);
  ~BrowserWindowThread();

  DWORD threadId() const { return m_thread.threadId(); }
  HWND window() const { return m_window; }
  host::script::ScriptThread& thread() { return m_thread; }
  std::optional<host::script::ScriptOutcome> run(std::u16string text);

  // What arrived so far, waiting for `count` of them. The arrival ends the wait; the bound is
  // only a last guard, well past the debugger's own bounds on a break and on an evaluation,
  // which a loaded machine may use up.
  static constexpr std::chrono::seconds kArrivalBound{60};
  std::vector<std::unique_ptr<CJSErrorInfo>> entries(std::size_t count);
  std::vector<std::unique_ptr<CEvaluateExpressionData>> answers(std::size_t count,
                                                                std::chrono::milliseconds wait = kArrivalBound);
  int markerRuns();
  // A request from this window's panel.
  CEvaluateExpressionData* request(std::u16string expression);

  bool runMarker = true;
  static const host::script::DocumentNames kPage;

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  host::script::ScriptThread m_thread;
  HWND m_window = nullptr;
  bool m_notifier;
  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<std::unique_ptr<CJSErrorInfo>> m_entries;
  std::vector<std::unique_ptr<CEvaluateExpressionData>> m_answers;
  int m_markerRuns = 0;
};

}  // namespace ombrix::test
