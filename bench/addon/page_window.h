// A browser window's thread for the debugger's benchmarks: a script thread with one window
// that stands for the notifier bar and the panel. It runs the marker script when asked and
// tells the benchmark when an error record or an evaluation answer arrives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include "addon/console/js_error_info.h"
#include "host/script/script_thread.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/private_messages.h"
#include "addon/module/thread_tables.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

// Keeps a one-pixel native window on its own script thread and turns the messages it gets into
// timed arrivals. The constructor creates the window there and enters it in g_mapThreadNotifier
// under the thread's id, and request() makes records that name it as the place for the reply.
// Procedure takes ownership of the records that arrive, stamps the time and wakes
// waitForArrival(). It runs on the script thread while the benchmark waits on another, so the
// arrival fields are shared under m_mutex.
class BenchPageWindow {
 public:
  using Clock = std::chrono::steady_clock;

  BenchPageWindow() {
    // A static initialiser runs once per process, so a second BenchPageWindow does not register
    // the same class name again.
    static const bool registered = [] {
      WNDCLASSEXW windowClass;
      windowClass.lpfnWndProc = Procedure;
      windowClass.lpszClassName = u"OmbrixBenchWindow";
      return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
    // A window's messages are handled on the thread that created it, so creation is posted there
    // and the future brings the handle back.
    std::promise<HWND> created;
    m_thread.post([&](ombrix::host::script::ScriptHeap&, ombrix::host::script::ScriptWindow&) {
      HWND window = CreateWindowExW(0, u"OmbrixBenchWindow", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      created.set_value(window);
    });
    m_window = created.get_future().get();
    g_mapThreadNotifier.SetAt(m_thread.threadId(), m_window);
  }
  ~BenchPageWindow() {
    g_mapThreadNotifier.RemoveKey(m_thread.threadId());
    std::promise<void> destroyed;
    // DestroyWindow works only on the creating thread, hence the post.
    m_thread.post([&](ombrix::host::script::ScriptHeap&, ombrix::host::script::ScriptWindow&) {
      DestroyWindow(m_window);
      destroyed.set_value();
    });
    destroyed.get_future().wait();
  }

  ombrix::host::script::ScriptThread& thread() { return m_thread; }
  // The caller gets a bare pointer; a record that comes back with WM_EVALUATION_DONE is deleted in
  // Procedure.
  CEvaluateExpressionData* request(const std::u16string& expression) {
    auto* record = new CEvaluateExpressionData;
    record->m_strExpression = expression;
    record->m_hWndReply = m_window;
    record->m_dwThreadId = m_thread.threadId();
    return record;
  }
  // Waits for the next arrival and answers its time; records that arrive are deleted.
  Clock::time_point waitForArrival() {
    std::unique_lock lock(m_mutex);
    m_ready.wait_for(lock, std::chrono::seconds(10), [&] { return m_arrivals > 0; });
    --m_arrivals;
    return m_lastArrival;
  }
  std::size_t lastChainLength() {
    std::lock_guard lock(m_mutex);
    return m_chainLength;
  }

 private:
  static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BenchPageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages sent during CreateWindowExW come before the user data is set and take the default
    // path.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_RUN_MARKER_SCRIPT) {
      self->m_thread.start({u"Bench", u"bench.html", u"http://bench/bench.html"}, u"void 0;");
      return 0;
    }
    if (message != WM_ADD_ENTRY && message != WM_EVALUATION_DONE) return DefWindowProcW(window, message, wParam, lParam);
    // Taken before the records are counted and freed, so that work stays out of the measured time.
    const auto now = Clock::now();
    std::size_t length = 0;
    if (message == WM_ADD_ENTRY) {
      std::unique_ptr<CJSErrorInfo> chain(reinterpret_cast<CJSErrorInfo*>(lParam));
      for (const CJSErrorInfo* record = chain.get(); record; record = record->m_pNext.get()) ++length;
    } else {
      delete reinterpret_cast<CEvaluateExpressionData*>(wParam);
    }
    {
      std::lock_guard lock(self->m_mutex);
      self->m_lastArrival = now;
      self->m_chainLength = length;
      ++self->m_arrivals;
    }
    self->m_ready.notify_all();
    return 0;
  }

  ombrix::host::script::ScriptThread m_thread;
  HWND m_window = nullptr;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  int m_arrivals = 0;
  Clock::time_point m_lastArrival;
  std::size_t m_chainLength = 0;
};

// Median and 99th percentile of a set of durations, in microseconds.
inline std::pair<double, double> MedianAndP99(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return {0, 0};
  // Positions in sorted order: 200 samples give indexes 100 and 198; three give 1 and 2, so the
  // second value is then the largest.
  return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}
