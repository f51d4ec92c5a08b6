// `ombrix console` in a terminal, driven through tmux as a person types: the transcript
// streams as the page logs and fails, typed lines come back as In/Out pairs, the history
// recalls them, Ctrl-D ends the program. What the terminal receives is read from a pipe that
// tmux feeds, so each step waits for its text to arrive.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;
using namespace std::chrono_literals;

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A tmux server of the test's own, with one session running a command in a 100 x 40 pane.
class Terminal {
 public:
  Terminal(const std::filesystem::path& folder, const std::string& command)
      : m_socket((folder / "tmux.socket").string()), m_stream(folder / "pane.fifo") {
    mkfifo(m_stream.c_str(), 0600);
    // The command waits until the pane's output is piped, so nothing it prints is missed.
    Tmux({"new-session", "-d", "-s", "t", "-x", "100", "-y", "40",
          "tmux -S " + m_socket + " wait-for go; " + command + "; echo \"ended with $?\""});
    // The pane stays after its command, so that its last words reach the pipe.
    Tmux({"set-option", "-t", "t", "remain-on-exit", "on"});
    m_reader = open(m_stream.c_str(), O_RDONLY | O_NONBLOCK);
    Tmux({"pipe-pane", "-t", "t", "-o", "cat > " + Quoted(m_stream.string())});
    Tmux({"wait-for", "-S", "go"});
  }
  ~Terminal() {
    Tmux({"kill-server"});
    if (m_reader >= 0) close(m_reader);
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments = {"send-keys", "-t", "t"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    Tmux(arguments);
  }
  // Waits for the text to arrive on the terminal (after what earlier waits consumed).
  bool Receives(const std::string& text, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const std::size_t at = m_received.find(text);
      if (at != std::string::npos) {
        m_received.erase(0, at + text.size());
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      pollfd source{m_reader, POLLIN, 0};
      if (poll(&source, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t count = read(m_reader, buffer, sizeof buffer);
      if (count > 0) m_received.append(buffer, static_cast<std::size_t>(count));
    }
  }
  // The pane as a person sees it now; with colours, as escape sequences.
  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "t"}).output; }
  std::string ColouredScreen() { return Tmux({"capture-pane", "-e", "-p", "-t", "t"}).output; }

 private:
  ChildResult Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-S", m_socket});
    return RunChild("/usr/bin/tmux", arguments);
  }

  std::string m_socket;
  std::filesystem::path m_stream;
  int m_reader = -1;
  std::string m_received;
};

class ConsoleCommand : public testing::Test {
 protected:
  std::string Command(const std::string& page) {
    const auto path = m_machine.root() / "page.html";
    std::ofstream(path) << page;
    return Quoted(BuiltFile("bin/ombrix").string()) + " console --registry " + Quoted(m_machine.registry().string()) +
           " " + Quoted(path.string());
  }

  IsolatedMachine m_machine;
};

TEST_F(ConsoleCommand, StreamsTheTranscriptEvaluatesTypedLinesAndEndsWithCtrlD) {
  Terminal terminal(m_machine.root().path(), Command("<html><body><script>console.log('loaded {ok}');\n"
                                                     "function boom() { notDefined(); }</script></body></html>"));
  ASSERT_TRUE(terminal.Receives("loaded {ok}"));
  terminal.Keys({"6*7", "Enter"});
  ASSERT_TRUE(terminal.Receives("Out[1]="));
  ASSERT_TRUE(terminal.Receives("42"));
  // Entries and errors that come while the prompt waits stream in above it.
  terminal.Keys({"setTimeout(function () { console.warn('later'); boom(); }, 20)", "Enter"});
  ASSERT_TRUE(terminal.Receives("Out[2]="));
  ASSERT_TRUE(terminal.Receives("later"));
  ASSERT_TRUE(terminal.Receives("notDefined"));
  ASSERT_TRUE(terminal.Receives("(line 2) boom")) << "with its frame";
  terminal.Keys({"'x' + \"\xC3\xA9\"", "Enter"});
  ASSERT_TRUE(terminal.Receives("Out[3]="));
  ASSERT_TRUE(terminal.Receives("x\xC3\xA9"));
  terminal.Keys({"Up", "Up", "Up"});
  ASSERT_TRUE(terminal.Receives("6*7")) << "the history walks back";
  const std::string screen = terminal.Screen();
  EXPECT_NE(screen.find("In [1]=\n    6*7\nOut[1]=\n    42\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Console [1]="), std::string::npos) << screen;
  EXPECT_NE(screen.find("error: "), std::string::npos) << screen;
  const std::string coloured = terminal.ColouredScreen();
  for (const char* line : {"\x1b[32mIn [1]=", "\x1b[31mOut[1]=", "\x1b[34mConsole [1]="})
    EXPECT_NE(coloured.find(line), std::string::npos) << line << "\n" << coloured;
  terminal.Keys({"C-u", "C-d"});
  EXPECT_TRUE(terminal.Receives("ended with 0"));
}

TEST(ConsoleCommandOptions, AMissingPageIsRefused) {
  EXPECT_EQ(RunChild(BuiltFile("bin/ombrix"), {"console"}).exitCode, 2);
  EXPECT_EQ(RunChild(BuiltFile("bin/ombrix"), {"console", "/no/such/page.html"}).exitCode, 2);
}

}  // namespace
