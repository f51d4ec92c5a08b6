#include "host/chromium/chromium_process.h"

#include "host/chromium/browser_program.h"
#include "host/chromium/profile_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ombrix::host::chromium {
namespace {

// The browser's descriptors for commands and for its messages.
constexpr int kBrowserCommandFd = 3;
constexpr int kBrowserMessageFd = 4;
// Pipe ends are moved above the descriptors they will be placed on, so that none collides.
constexpr int kFirstFreeFd = 10;

struct Pipe {
  int read = -1;
  int write = -1;
};

bool OpenPipe(Pipe& pipe) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read = fds[0];
  pipe.write = fds[1];
  return true;
}

void ClosePipe(const Pipe& pipe) {
  if (pipe.read >= 0) close(pipe.read);
  if (pipe.write >= 0) close(pipe.write);
}

std::vector<std::string> BrowserArguments(const std::filesystem::path& executable, const LaunchOptions& options,
                                          const std::filesystem::path& profile) {
  std::vector<std::string> arguments = {BrowserProgram(executable).string(),
                                        "--remote-debugging-pipe",
                                        "--user-data-dir=" + profile.string(),
                                        "--no-first-run",
                                        "--no-default-browser-check",
                                        "--disable-gpu",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        // A page gone back to runs again, as in the browsers
                                        // the add-on was written for, instead of coming back
                                        // from a cache as it was left.
                                        "--disable-back-forward-cache",
                                        // Its crash handler would leave the group and share a
                                        // database in the user's home with every other chromium.
                                        "--disable-breakpad"};
  if (options.headless) arguments.push_back("--headless");
  const std::vector<std::string> machine = MachineFlags();
  arguments.insert(arguments.end(), machine.begin(), machine.end());
  // The sandbox cannot start for root; for everyone else it stays on.
  if (geteuid() == 0) arguments.push_back("--no-sandbox");
  arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
  arguments.push_back("about:blank");
  return arguments;
}

// Between fork and exec only async-signal-safe calls are made.
[[noreturn]] void ExecBrowser(char* const* argv, const Pipe& commands, const Pipe& messages, int devNull, int log) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setpgid(0, 0);
  // Any of these may be one of 0 to 4 itself (a program started with its standard input
  // closed opens /dev/null as 0), so all are moved out of the way first.
  const int commandFd = fcntl(commands.read, F_DUPFD, kFirstFreeFd);
  const int messageFd = fcntl(messages.write, F_DUPFD, kFirstFreeFd);
  const int nullFd = fcntl(devNull, F_DUPFD, kFirstFreeFd);
  const int logFd = fcntl(log, F_DUPFD, kFirstFreeFd);
  if (commandFd < 0 || messageFd < 0 || nullFd < 0 || logFd < 0 || dup2(commandFd, kBrowserCommandFd) < 0 ||
      dup2(messageFd, kBrowserMessageFd) < 0 || dup2(nullFd, STDIN_FILENO) < 0 || dup2(nullFd, STDOUT_FILENO) < 0 ||
      dup2(logFd, STDERR_FILENO) < 0)
    _exit(127);
  syscall(SYS_close_range, kBrowserMessageFd + 1, ~0U, 0);
  execv(argv[0], argv);
  _exit(127);
}

// The guard: the browser's parent, a subreaper for its processes. When the browser ends, when
// the guard is asked to stop (SIGTERM) or when the process that started it dies (its death
// signal is SIGTERM too), it kills the browser's group, reaps everything and becomes the
// removal of the profile folder (remover: rm's arguments, made before the fork, since a forked
// child of a threaded process may not allocate).
[[noreturn]] void RunGuard(pid_t starter, char* const* argv, const Pipe& commands, const Pipe& messages,
                           int statusFd, int devNull, int log, char* const* remover) {
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGCHLD);
  sigprocmask(SIG_BLOCK, &watched, nullptr);
  signal(SIGINT, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  if (getppid() != starter) _exit(1);
  const pid_t browser = fork();
  if (browser == 0) ExecBrowser(argv, commands, messages, devNull, log);
  if (browser > 0) setpgid(browser, browser);
  // The starter learns the group before anything else can happen.
  const pid_t group = browser;
  if (write(statusFd, &group, sizeof group) != static_cast<ssize_t>(sizeof group) || browser < 0) _exit(1);
  syscall(SYS_close_range, 0, ~0U, 0);
  for (bool browserRuns = true; browserRuns;) {
    siginfo_t info;
    if (sigwaitinfo(&watched, &info) < 0) continue;
    if (info.si_signo == SIGTERM) break;
    int status = 0;
    while (const pid_t ended = waitpid(-1, &status, WNOHANG)) {
      if (ended < 0) break;
      if (ended == browser) browserRuns = false;
    }
  }
  kill(-browser, SIGKILL);
  while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
  }
  execv(remover[0], remover);
  _exit(0);
}

std::vector<char*> ArgumentPointers(std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The browser's own messages go to OMBRIX_CHROMIUM_LOG when it names a file, else nowhere.
int OpenBrowserLog(int devNull) {
  const char* path = std::getenv("OMBRIX_CHROMIUM_LOG");
  const int log = path && *path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  return log >= 0 ? log : devNull;
}

bool IsExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path ChromiumExecutable() {
  if (const char* chosen = std::getenv("OMBRIX_CHROMIUM"); chosen && *chosen)
    return IsExecutableFile(chosen) ? std::filesystem::path(chosen) : std::filesystem::path();
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(0, colon)) / "chromium";
    if (IsExecutableFile(candidate)) return candidate;
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
  }
  return {};
}

std::string MissingChromiumMessage() {
  return "chromium is not installed: install Debian's chromium package (`make deps`, or "
         "`sudo apt-get install chromium`), or name its program in OMBRIX_CHROMIUM";
}

std::unique_ptr<ChromiumProcess> ChromiumProcess::Start(const LaunchOptions& options, std::string* error) {
  const std::filesystem::path executable = ChromiumExecutable();
  if (executable.empty()) {
    *error = MissingChromiumMessage();
    return nullptr;
  }
  const auto profile = NewProfileFolder();
  if (!profile) {
    *error = "cannot create a profile folder for chromium";
    return nullptr;
  }
  std::vector<std::string> arguments = BrowserArguments(executable, options, *profile);
  std::vector<char*> argv = ArgumentPointers(arguments);
  Pipe commands, messages, status;
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0 || !OpenPipe(commands) || !OpenPipe(messages) || !OpenPipe(status)) {
    ClosePipe(commands);
    ClosePipe(messages);
    ClosePipe(status);
    if (devNull >= 0) close(devNull);
    std::filesystem::remove_all(*profile);
    *error = "cannot create the pipes to chromium";
    return nullptr;
  }
  // A browser that dies under a write must fail that write, not end this process.
  signal(SIGPIPE, SIG_IGN);
  const pid_t starter = getpid();
  const int log = OpenBrowserLog(devNull);
  std::vector<std::string> removal = {"/bin/rm", "-rf", "--", profile->string()};
  std::vector<char*> remover = ArgumentPointers(removal);
  const pid_t guard = fork();
  if (guard == 0) RunGuard(starter, argv.data(), commands, messages, status.write, devNull, log, remover.data());
  if (log != devNull) close(log);
  close(devNull);
  close(commands.read);
  close(messages.write);
  close(status.write);
  pid_t group = -1;
  const bool started = guard > 0 && ReadAll(status.read, &group, sizeof group) && group > 0;
  close(status.read);
  std::unique_ptr<ChromiumProcess> process(new ChromiumProcess(guard, commands.write, messages.read, *profile));
  process->m_group = started ? group : -1;
  if (!started) {
    process->Stop();
    *error = "cannot start " + executable.string();
    return nullptr;
  }
  return process;
}

ChromiumProcess::ChromiumProcess(pid_t guard, int commandPipe, int messagePipe, std::filesystem::path profile)
    : m_guard(guard), m_commandPipe(commandPipe), m_messagePipe(messagePipe), m_profile(std::move(profile)) {}

ChromiumProcess::~ChromiumProcess() { Stop(); }

void ChromiumProcess::Stop() {
  if (m_guard > 0) {
    kill(m_guard, SIGTERM);
    while (waitpid(m_guard, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_guard = -1;
  }
  for (int* fd : {&m_commandPipe, &m_messagePipe}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (!m_profile.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_profile, ignored);
    m_profile.clear();
  }
}

}  // namespace ombrix::host::chromium
