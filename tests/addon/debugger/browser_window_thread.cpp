/*
 * Runs a script thread that owns a window and collects the messages the window receives. The
 * window is created and destroyed on that thread through posted tasks. Its procedure stores error
 * entries, evaluation answers and marker runs under m_mutex and signals m_arrived, while entries,
 * answers and markerRuns read them from the test's side. With the notifier option,
 * g_mapThreadNotifier names the window for its thread until the destructor runs.
 */
#include "tests/addon/debugger/browser_window_thread.h"

#include <future>

#include "addon/module/private_messages.h"
#include "addon/module/thread_tables.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"

namespace ombrix::test {
namespace {

constexpr char16_t kClassName[] = u"OmbrixTestBrowserWindow";

void RegisterWindowClass(WNDPROC procedure) {
  // The static runs the registration once per process, since a class name can be registered only
  // once; the procedure passed by later calls is not used.
  static const bool registered = [&] {
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kClassName;
    return RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

const host::script::DocumentNames BrowserWindowThread::kPage{u"Test page", u"page.html", u"http://test/page.html"};

BrowserWindowThread::BrowserWindowThread(bool notifier) : m_notifier(notifier) {
  RegisterWindowClass(Procedure);
  std::promise<HWND> created;
  m_thread.post([&](host::script::ScriptHeap&, host::script::ScriptWindow&) {
    HWND window = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Until this is set the procedure finds no object and hands messages to DefWindowProcW, which
    // covers those sent during creation.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    created.set_value(window);
  });
  m_window = created.get_future().get();
  if (m_notifier) g_mapThreadNotifier.SetAt(threadId(), m_window);
}

BrowserWindowThread::~BrowserWindowThread() {
  // Taken out first, so the table stops naming the window before it goes. The wait below keeps
  // this object and the promise alive for the task, which uses both by reference.
  if (m_notifier) g_mapThreadNotifier.RemoveKey(threadId());
  std::promise<void> destroyed;
  m_thread.post([&](host::script::ScriptHeap&, host::script::ScriptWindow&) {
    DestroyWindow(m_window);
    destroyed.set_value();
  });
  destroyed.get_future().wait();
}

std::optional<host::script::ScriptOutcome> BrowserWindowThread::run(std::u16string text) {
  return m_thread.run(kPage, std::move(text));
}

std::vector<std::unique_ptr<CJSErrorInfo>> BrowserWindowThread::entries(std::size_t count) {
  std::unique_lock lock(m_mutex);
  m_arrived.wait_for(lock, kArrivalBound, [&] { return m_entries.size() >= count; });
  // Moving out empties the list, so a call hands over the entries gathered since the last one;
  // after a timeout there may be fewer than count.
  return std::move(m_entries);
}

std::vector<std::unique_ptr<CEvaluateExpressionData>> BrowserWindowThread::answers(std::size_t count,
                                                                                   std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  m_arrived.wait_for(lock, wait, [&] { return m_answers.size() >= count; });
  return std::move(m_answers);
}

int BrowserWindowThread::markerRuns() {
  std::lock_guard lock(m_mutex);
  return m_markerRuns;
}

// Returns a raw pointer whose ownership the caller passes on; when the record comes back in
// WM_EVALUATION_DONE, the procedure puts it in a unique_ptr.
CEvaluateExpressionData* BrowserWindowThread::request(std::u16string expression) {
  auto* record = new CEvaluateExpressionData;
  record->m_strExpression = std::move(expression);
  record->m_hWndReply = m_window;
  record->m_dwThreadId = threadId();
  return record;
}

LRESULT BrowserWindowThread::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<BrowserWindowThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_ADD_ENTRY: {
      std::lock_guard lock(self->m_mutex);
      self->m_entries.emplace_back(reinterpret_cast<CJSErrorInfo*>(lParam));
      break;
    }
    case WM_EVALUATION_DONE: {
      std::lock_guard lock(self->m_mutex);
      self->m_answers.emplace_back(reinterpret_cast<CEvaluateExpressionData*>(wParam));
      break;
    }
    case WM_RUN_MARKER_SCRIPT: {
      std::lock_guard lock(self->m_mutex);
      ++self->m_markerRuns;
      if (self->runMarker) self->m_thread.start(kPage, u"void 'marker';");
      break;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
  self->m_arrived.notify_all();
  return 0;
}

}  // namespace ombrix::test
