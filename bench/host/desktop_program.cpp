// The desktop program as a person meets it, on a private X server: the time from starting
// `ombrix browse` on the demo page to its heading drawn on the screen (goal: 300 ms). Each
// repetition is one measurement; the median is what counts.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/forked_child.h"
#include "tests/support/temp_directory.h"
#include "tests/support/virtual_screen.h"

namespace ombrix::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::microseconds(200);

VirtualScreen& Screen() {
  static VirtualScreen screen;
  return screen;
}

bool Dark(std::uint32_t pixel) { return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200; }

// Text on the page: dark pixels on white (the empty screen is black).
bool HasText(const ScreenImage& image) {
  bool dark = false, white = false;
  for (std::uint32_t pixel : image.pixels) {
    dark = dark || Dark(pixel);
    white = white || pixel == 0xFFFFFF;
  }
  return dark && white;
}

// The program on a page, ended by closing its window.
class Program {
 public:
  explicit Program(const std::string& page)
      : m_pid(Screen().Start(BuiltFile("bin/ombrix"), {"browse", page}, m_outputs.path() / "out.txt")) {}
  ~Program() {
    Screen().CloseWindow(m_title);
    if (WaitForChild(m_pid, std::chrono::seconds(10)) == -1) kill(m_pid, SIGKILL);
  }
  void Titled(std::string title) { m_title = std::move(title); }

 private:
  IsolatedMachine m_machine;
  TempDirectory m_outputs;
  pid_t m_pid;
  std::string m_title = "Ombrix";
};

void BM_StartToFirstDrawnPage(benchmark::State& state) {
  const std::string demo = std::string(OMBRIX_SOURCE_DIR) + "/examples/demo.html";
  for (auto _ : state) {
    const auto start = Clock::now();
    Program program(demo);
    program.Titled("Ombrix demo - Ombrix");
    // The demo's heading, below the chrome's buttons, left of the notifier's place.
    const bool drawn = VirtualScreen::WaitFor([] { return HasText(Screen().CaptureArea(30, 60, 200, 40)); }, kLimit, kPoll);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!drawn) state.SkipWithError("the page was not drawn");
  }
}
BENCHMARK(BM_StartToFirstDrawnPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

}  // namespace
}  // namespace ombrix::test

BENCHMARK_MAIN();
