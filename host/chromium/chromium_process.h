// One chromium browser started for a run: headless (or in a window of its own), with a fresh
// profile folder and the debugging protocol on a pipe (its descriptors 3 and 4, no port).
// It runs in a process group of its own below a small guard process, which kills that group when
// the browser ends or when this process dies (even by SIGKILL), so nothing of it outlives
// the run, nor its profile folder. Stopping has the guard do so and waits for it.
//
// Owns: the guard process, the pipe ends towards the browser, the profile folder.
// Thread: any one thread at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ombrix::host::chromium {

struct LaunchOptions {
  bool headless = true;
  std::vector<std::string> extraArguments;
};

class ChromiumProcess {
 public:
  // Nothing, with *error set, when the browser cannot be started (not installed, say).
  static std::unique_ptr<ChromiumProcess> Start(const LaunchOptions& options, std::string* error);
  ~ChromiumProcess();
  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  // The descriptor the protocol's commands are written to, and the one its messages come from.
  int commandPipe() const { return m_commandPipe; }
  int messagePipe() const { return m_messagePipe; }
  pid_t guardProcess() const { return m_guard; }
  // The browser's process group (led by the browser's first process).
  pid_t processGroup() const { return m_group; }
  const std::filesystem::path& profileFolder() const { return m_profile; }

  // Kills every process of the group and waits for the guard (at most once).
  void Stop();

 private:
  ChromiumProcess(pid_t guard, int commandPipe, int messagePipe, std::filesystem::path profile);

  pid_t m_guard;
  pid_t m_group = -1;
  int m_commandPipe;
  int m_messagePipe;
  std::filesystem::path m_profile;
};

// The browser's program: OMBRIX_CHROMIUM when set, else "chromium" on the PATH; empty when
// there is none.
std::filesystem::path ChromiumExecutable();
// What to tell a user whose machine has no chromium.
std::string MissingChromiumMessage();

}  // namespace ombrix::host::chromium
