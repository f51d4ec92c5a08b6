// Message throughput and latency between two threads: posted messages one way, a sent
// message's round trip, and a posted ping answered by a posted pong.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

#include "platform/base/thread.h"
#include "platform/user/winuser.h"

namespace {

constexpr UINT kCount = WM_USER + 1;
constexpr UINT kPing = WM_USER + 2;
constexpr UINT kPong = WM_USER + 3;

std::atomic<long> g_received{0};

LRESULT ReceiverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCount: g_received.fetch_add(1, std::memory_order_relaxed); return 0;
    // The sender's thread id travels in wParam, because the pong goes to that thread's queue and
    // not to a window.
    case kPing: PostThreadMessageW(static_cast<DWORD>(wParam), kPong, 0, 0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// A thread with one window and a message loop, for the benchmark's lifetime.
class Receiver {
 public:
  Receiver() {
    // A window's messages go to the thread that created it, so the window is made inside the new
    // thread and its handle passed back; the constructor waits for it.
    std::promise<HWND> created;
    auto window = created.get_future();
    m_thread = std::thread([&created] {
      WNDCLASSEXW windowClass;
      windowClass.lpfnWndProc = ReceiverProc;
      windowClass.lpszClassName = u"BenchReceiver";
      RegisterClassExW(&windowClass);
      created.set_value(
          CreateWindowExW(0, u"BenchReceiver", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    m_window = window.get();
  }
  ~Receiver() {
    PostMessageW(m_window, WM_QUIT, 0, 0);
    PostThreadMessageW(GetWindowThreadProcessId(m_window, nullptr), WM_QUIT, 0, 0);
    // The loop ends only when GetMessageW returns zero or an error, so a quit message has to be
    // posted before this wait.
    m_thread.join();
  }
  HWND window() const { return m_window; }

 private:
  std::thread m_thread;
  HWND m_window = nullptr;
};

void BM_PostedMessagesOneWay(benchmark::State& state) {
  Receiver receiver;
  const long batch = state.range(0);
  for (auto _ : state) {
    // The counter runs on across passes and benchmarks, so the goal is relative: with 5000
    // received and a batch of 1000 the pass ends at 6000. Waiting for the whole batch leaves none
    // of it to count toward the next goal.
    long target = g_received.load() + batch;
    for (long i = 0; i < batch; ++i) PostMessageW(receiver.window(), kCount, 0, 0);
    while (g_received.load(std::memory_order_relaxed) < target) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
// Wall time is used because the handling happens on the receiver's thread, which this thread's CPU
// time would not show.
BENCHMARK(BM_PostedMessagesOneWay)->Arg(1000)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_SentMessageRoundTrip(benchmark::State& state) {
  Receiver receiver;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(receiver.window(), kCount, 0, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SentMessageRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PostedPingPong(benchmark::State& state) {
  Receiver receiver;
  MSG message;
  // Peeking makes the system create this thread's message queue, so that it exists before the
  // first pong is posted to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  for (auto _ : state) {
    PostMessageW(receiver.window(), kPing, GetCurrentThreadId(), 0);
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != kPong) {
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PostedPingPong)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
