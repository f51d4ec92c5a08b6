// Time to load a page with a hundred external scripts from a local HTTP server (python3's
// http.server on a free port of 127.0.0.1, started and stopped here), speaking HTTP/1.1 with
// persistent connections as web servers do, so that the loader can reuse its connections.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/browser/browser_window.h"
#include "host/browser/web_browser_object.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_fetch.h"

namespace {

// Writes a page and a hundred small scripts to a temporary folder, serves them from a child
// process and times navigations to the page. PagesServer owns the folder and the child from
// construction to destruction. The benchmark sends one window to the page again and again, waits
// until it settles, and then asks ScriptsRun for the page's own counter, so a load that missed a
// script is reported as an error.
constexpr char kServer[] =
    "import functools, http.server, sys\n"
    "http.server.SimpleHTTPRequestHandler.protocol_version = 'HTTP/1.1'\n"
    "http.server.SimpleHTTPRequestHandler.log_message = lambda *args: None\n"
    "http.server.SimpleHTTPRequestHandler.disable_nagle_algorithm = True\n"
    "handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[2])\n"
    "http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), handler).serve_forever()\n";

class PagesServer {
 public:
  PagesServer() : m_folder(std::filesystem::temp_directory_path() / ("ombrix-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_folder);
    std::ofstream page(m_folder / "page.html");
    page << "<html><head><title>Many scripts</title><script>var loaded = 0;</script>";
    for (int i = 0; i < 100; ++i) {
      page << "<script src=\"s" << i << ".js\"></script>";
      std::ofstream(m_folder / ("s" + std::to_string(i) + ".js")) << "loaded++; function f" << i << "() { return "
                                                                   << i << "; }\n";
    }
    page << "</head><body></body></html>";
    // Ports run from 20000 to 39999: process 12345 gets 32345, process 45000 gets 25000.
    m_port = 20000 + getpid() % 20000;
    m_server = fork();
    if (m_server == 0) {
      // With -c, Python's argv[0] is "-c" itself, so the port arrives as argv[1] and the folder as
      // argv[2].
      execlp("python3", "python3", "-c", kServer, std::to_string(m_port).c_str(), m_folder.c_str(),
             static_cast<char*>(nullptr));
      // Reached only when python3 could not be started; _exit ends the child without flushing the
      // stdio buffers it copied from the parent.
      _exit(127);
    }
    // Ready when it answers (bounded).
    for (int i = 0; i < 100 && !m_ready; ++i) {
      // Fetches fail until the child listens; a hundred tries with 50 ms pauses allow about five
      // seconds.
      m_ready = ombrix::inet::Fetch(url("page.html"), {}).status == 200;
      if (!m_ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  bool ready() const { return m_ready; }
  ~PagesServer() {
    // The child is ended and reaped before its folder goes, so it never serves from a folder half
    // removed.
    kill(m_server, SIGTERM);
    waitpid(m_server, nullptr, 0);
    std::filesystem::remove_all(m_folder);
  }
  std::string url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + name; }

 private:
  std::filesystem::path m_folder;
  int m_port = 0;
  pid_t m_server = -1;
  bool m_ready = false;
};

// How many of the page's scripts ran, read in the page (on the window's thread).
int ScriptsRun(ombrix::host::BrowserWindow& window) {
  // Stays -1 when there is no page, the script fails or the result is not an integer, which keeps
  // failure apart from zero scripts run.
  int count = -1;
  window.Run([&] {
    IHTMLWindow2* page = ombrix::host::WebBrowserObject::From(window.browser())->pageWindow();
    BSTR code = SysAllocString(u"loaded");
    VARIANT result;
    VariantInit(&result);
    if (page && SUCCEEDED(page->execScript(code, nullptr, &result)) && result.vt == VT_I4) count = result.lVal;
    VariantClear(&result);
    SysFreeString(code);
  });
  return count;
}

void BM_PageWithAHundredExternalScripts(benchmark::State& state) {
  PagesServer server;
  if (!server.ready()) {
    state.SkipWithError("the local server did not start");
    return;
  }
  ombrix::host::BrowserWindow window;
  const std::u16string url = ombrix::Utf8ToWide(server.url("page.html"));
  for (auto _ : state) {
    window.Run([&] {
      BSTR address = SysAllocString(url.c_str());
      window.browser()->Navigate(address, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(address);
    });
    if (!window.WaitUntilSettled(std::chrono::seconds(60))) state.SkipWithError("the page did not settle");
    // Each load is a new document whose first script sets loaded to 0, so the second load also
    // gives 100, not 200.
    if (ScriptsRun(window) != 100) state.SkipWithError("not every script ran");
  }
}
BENCHMARK(BM_PageWithAHundredExternalScripts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
