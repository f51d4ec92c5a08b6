// Starts a chromium browser, opens a page in it (so that its renderer runs too), prints "GUARD GROUP PROFILE" (the guard's process id, the
// browser's process group and its profile folder) and waits for its standard input to close; the chromium host's tests kill it
// to see that the browser does not outlive it.
#include <cstdio>
#include <unistd.h>

#include "host/chromium/chromium_process.h"
#include "host/chromium/devtools_connection.h"

int main() {
  std::string error;
  auto browser = ombrix::host::chromium::ChromiumProcess::Start({}, &error);
  if (!browser) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ombrix::host::chromium::DevToolsConnection connection(dup(browser->commandPipe()), dup(browser->messagePipe()), nullptr);
  if (!connection.Call("Target.createTarget", R"({"url": "about:blank"})").ok) return 1;
  std::printf("%d %d %s\n", static_cast<int>(browser->guardProcess()), static_cast<int>(browser->processGroup()),
              browser->profileFolder().c_str());
  std::fflush(stdout);
  char byte;
  while (read(STDIN_FILENO, &byte, 1) > 0) {
  }
  return 0;
}
