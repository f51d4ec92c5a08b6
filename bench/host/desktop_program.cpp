// The desktop program as a person meets it, on a private X server: the time from starting
// `ombrix browse` on the demo page to its heading drawn on the screen (goal: 300 ms; each
// repetition is one measurement, the median is what counts), and the time from a key pressed
// in the console's input line to its character drawn there (goal: 16 ms, the median of the
// presses).
#include <benchmark/benchmark.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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
// The notifier's red error link on the page, its first row; -1 while it is not shown.
int NotifierLinkRow() {
  const ScreenImage image = Screen().CaptureArea(95, 28, 50, 52);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.at(x, y);
      if ((p >> 16) > 150 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) return 28 + y;
    }
  return -1;
}

// The panel opened from the notifier's link, in Console mode, the keys in its input line.
bool OpenConsole() {
  int row = -1;
  const bool linkShown = VirtualScreen::WaitFor(
      [&] {
        const int now = NotifierLinkRow();
        const bool settled = now > 0 && now == row;
        row = now;
        return settled;
      },
      kLimit, std::chrono::milliseconds(20));
  if (!linkShown) return false;
  Screen().Click(112, row + 4);
  const auto panelShown = [] { return Screen().CaptureArea(600, 768 - 270, 1, 1).at(0, 0) != 0xFFFFFF; };
  if (!VirtualScreen::WaitFor(panelShown, kLimit)) return false;
  Screen().Click(95, 768 - 249);
  return true;
}

void BM_KeyPressToCharacterDrawn(benchmark::State& state) {
  Program program(std::string(OMBRIX_SOURCE_DIR) + "/examples/demo.html");
  program.Titled("Ombrix demo - Ombrix");
  if (!OpenConsole()) return state.SkipWithError("the console did not open");
  // The input line, above the status line along the frame's bottom.
  const auto line = [] { return Screen().CaptureArea(20, 728, 980, 16).pixels; };
  std::vector<double> milliseconds;
  for (auto _ : state) {
    const auto before = line();
    const auto start = Clock::now();
    Screen().PressKey("x");
    const bool drawn = VirtualScreen::WaitFor([&] { return line() != before; }, kLimit, kPoll);
    const std::chrono::duration<double> taken = Clock::now() - start;
    state.SetIterationTime(taken.count());
    milliseconds.push_back(taken.count() * 1000);
    if (!drawn) return state.SkipWithError("the character was not drawn");
  }
  std::nth_element(milliseconds.begin(), milliseconds.begin() + milliseconds.size() / 2, milliseconds.end());
  state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
}
BENCHMARK(BM_KeyPressToCharacterDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

BENCHMARK(BM_StartToFirstDrawnPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

}  // namespace
}  // namespace ombrix::test

BENCHMARK_MAIN();
