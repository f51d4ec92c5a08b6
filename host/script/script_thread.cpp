/*
 * Runs script work on a thread of its own by posting heap-allocated tasks to it as thread
 * messages. The constructor waits until loop has built the heap, the window and the queue and set
 * m_threadId, so post can be used as soon as it returns. The destructor posts WM_QUIT and joins,
 * and loop frees the tasks still queued.
 */
#include "host/script/script_thread.h"

#include <future>

#include "platform/base/thread.h"
#include "platform/user/messages.h"

namespace ombrix::host::script {
namespace {

constexpr UINT kRunTask = WM_APP + 0x51;

}  // namespace

ScriptThread::ScriptThread() {
  std::promise<void> started;
  m_thread = std::thread([this, &started] { loop([&] { started.set_value(); }); });
  started.get_future().wait();
}

ScriptThread::~ScriptThread() {
  PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
  m_thread.join();
}

bool ScriptThread::post(Task task) {
  // Until the post succeeds, owned frees the task.
  auto owned = std::make_unique<Task>(std::move(task));
  if (!PostThreadMessageW(m_threadId, kRunTask, reinterpret_cast<WPARAM>(owned.get()), 0)) return false;
  owned.release();  // the thread's loop owns it now
  return true;
}

std::optional<ScriptOutcome> ScriptThread::run(const DocumentNames& names, std::u16string text,
                                               std::chrono::milliseconds timeout) {
  // Shared with the task, which can still run and set the outcome after a timeout has made run
  // return.
  auto outcome = std::make_shared<std::promise<ScriptOutcome>>();
  auto future = outcome->get_future();
  if (!post([names, text = std::move(text), outcome](ScriptHeap&, ScriptWindow& window) {
        outcome->set_value(window.runDocument(names, text));
      })) {
    return std::nullopt;
  }
  if (future.wait_for(timeout) != std::future_status::ready) return std::nullopt;
  return future.get();
}

bool ScriptThread::start(const DocumentNames& names, std::u16string text) {
  return post([names, text = std::move(text)](ScriptHeap&, ScriptWindow& window) { window.runDocument(names, text); });
}

void ScriptThread::loop(std::function<void()> ready) {
  // window is declared after heap and so is destroyed before it, as ScriptWindow requires.
  ScriptHeap heap;
  auto window = heap.createWindow();
  MSG message{};
  PeekMessageW(&message, nullptr, 0, 0, 0);  // creates the thread's queue before anyone posts
  m_threadId = GetCurrentThreadId();
  ready();
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // A thread message has no window, so DispatchMessageW would drop it and the task with it.
    if (message.hwnd == nullptr && message.message == kRunTask) {
      std::unique_ptr<Task> task(reinterpret_cast<Task*>(message.wParam));
      (*task)(heap, *window);
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  while (PeekMessageW(&message, nullptr, kRunTask, kRunTask, PM_REMOVE)) {
    if (message.hwnd == nullptr) delete reinterpret_cast<Task*>(message.wParam);
  }
}

}  // namespace ombrix::host::script
