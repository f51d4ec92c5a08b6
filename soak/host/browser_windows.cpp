// One window navigated many times between pages that log and throw, then many windows opened
// and closed, a batch at a time, all with the add-on and its debugger: resident memory, the
// kernel handle table and the threads come back to where they were after a warm-up.
//   soak_browser_windows [NAVIGATIONS [WINDOWS [BATCH]]]   (defaults 2000, 200, 20)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/net/resource_loader.h"
#include "platform/base/handle.h"
#include "tests/support/addon_browser.h"
#include "tests/support/host_fixture.h"

namespace {

using ombrix::host::BrowserWindow;

// The shift makes this 48 MiB. It limits the growth since the warm-up, not the total in use.
constexpr long kMemoryBound = 48L << 20;  // bytes of resident memory a run may keep
// Growth allowed in the handle count; threads get no such allowance in the final check.
constexpr long kHandleBound = 16;

struct Usage {
  long residentBytes = 0;
  long handles = 0;
  long threads = 0;
};

Usage Measure() {
  Usage usage;
  long pages = 0;
  long resident = 0;
  // The first two fields of statm are the total and the resident size, both counted in pages.
  std::ifstream("/proc/self/statm") >> pages >> resident;
  // Takes a page as 4096 bytes, so 2560 resident pages become 10 MiB.
  usage.residentBytes = resident * 4096;
  DWORD handles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  usage.handles = static_cast<long>(handles);
  // The kernel keeps one directory here for each thread of the process, the calling one included.
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++usage.threads;
  return usage;
}

// The first page fails later, from a timer, and holds 2000 objects when it is left; the second
// throws while its script is still running. Together they cover both ways an error can arise.
void RegisterPages() {
  const char* pages[] = {
      "<html><body><script>console.log('first', location.href); setTimeout(function () { nosuch(); }, 0);"
      "var keep = []; for (var i = 0; i < 2000; ++i) keep.push({i: i, text: 'x' + i});</script></body></html>",
      "<html><body><p id=p>second</p><script>console.warn(document.getElementById('p').innerHTML);"
      "throw new Error('second page');</script></body></html>",
  };
  ombrix::host::RegisterMemoryResource(u"memory://soak/first.html", pages[0]);
  ombrix::host::RegisterMemoryResource(u"memory://soak/second.html", pages[1]);
}

// Even steps load the first page and odd steps the second, so consecutive navigations change the
// page.
bool Navigate(BrowserWindow& window, int count) {
  for (int i = 0; i < count; ++i) {
    if (!ombrix::test::NavigateAndSettle(window, i % 2 ? u"memory://soak/second.html" : u"memory://soak/first.html")) {
      std::fprintf(stderr, "navigation %d did not settle\n", i);
      return false;
    }
  }
  return true;
}

// Works in whole batches: 50 windows in batches of 20 open 60. The batch must be at least 1, or
// the outer loop would not advance; main ensures that.
bool OpenAndClose(ombrix::test::HostFixture& fixture, int windows, int batch) {
  for (int opened = 0; opened < windows; opened += batch) {
    std::vector<std::unique_ptr<BrowserWindow>> open;
    for (int i = 0; i < batch; ++i) open.push_back(fixture.Open(u"memory://soak/second.html"));
    // Waiting starts only after the whole batch is open, so its windows load side by side.
    for (auto& window : open) {
      if (!window->WaitUntilSettled(std::chrono::seconds(30))) return false;
    }
    for (auto& window : open) window->Close();
  }
  return true;
}

void Print(const char* when, const Usage& usage) {
  std::printf("%-8s resident %6.1f MiB, %4ld handles, %3ld threads\n", when, usage.residentBytes / 1048576.0,
              usage.handles, usage.threads);
}

}  // namespace

int main(int argc, char** argv) {
  const int navigations = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int windows = argc > 2 ? std::atoi(argv[2]) : 200;
  const int batch = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  ombrix::test::HostFixture fixture;
  ombrix::test::AddonRegistration addon(ombrix::test::Band::None, ombrix::test::Debugger::On);
  if (!addon.ok()) {
    std::fprintf(stderr, "the add-on could not be registered\n");
    // Exit code 2 marks a failed setup, apart from 1 for a failed run.
    return 2;
  }
  RegisterPages();
  bool ok = true;
  {
    auto window = fixture.Open(u"");
    // The warm-up is a tenth of the navigations and one batch, by default 200 and 20, so that
    // one-time allocations are already in the baseline.
    ok = Navigate(*window, navigations / 10) && OpenAndClose(fixture, batch, batch);
    window->Close();
  }
  // Taken after the warm-up window is closed and its scope has ended, so the baseline holds no
  // open window.
  const Usage before = Measure();
  Print("warm", before);
  {
    auto window = fixture.Open(u"");
    ok = ok && Navigate(*window, navigations);
    window->Close();
  }
  Print("browsed", Measure());
  ok = ok && OpenAndClose(fixture, windows, batch);
  const Usage after = Measure();
  Print("after", after);
  // Only growth counts against the run; falling below the baseline passes.
  const bool within = after.residentBytes - before.residentBytes <= kMemoryBound &&
                      after.handles - before.handles <= kHandleBound && after.threads <= before.threads;
  std::printf("%s: %d navigations, %d windows %d at a time\n", ok && within ? "passed" : "FAILED", navigations,
              windows, batch);
  return ok && within ? 0 : 1;
}
