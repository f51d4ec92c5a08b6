// `ombrix console`: the add-on's panel in the terminal. The page opens in a browser window with
// the panel in Console mode; what the panel's console view gains (console entries, In/Out
// pairs) and each new error with its frames is printed as it arrives, in colour on a terminal,
// and a prompt with line editing and history types each line into the panel's input line.
// Ctrl-D ends it.
#include <histedit.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <clocale>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "host/browser/browser_modules.h"
#include "host/browser/browser_window.h"
#include "host/cli/addon_entry.h"
#include "host/cli/addon_host.h"
#include "host/cli/page_address.h"
#include "host/cli/panel_driver.h"
#include "host/cli/subcommand.h"
#include "platform/base/text_conversion.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/tree_view.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

namespace ombrix::cli {
namespace {

using namespace std::chrono_literals;
using DescribeFn = int (*)(DWORD, int, char*, int, int*);

constexpr char kUsage[] = "usage: ombrix console [--registry FILE] PAGE\n";
constexpr char kPrompt[] = "> ";
constexpr auto kEvaluationLimit = 10s;
constexpr int kHistorySize = 500;

// Written to (one byte) whenever the console view or the error tree changes; on the window's
// thread.
int g_changed = -1;
std::map<HWND, WNDPROC> g_watched;

LRESULT WatchingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(g_watched[window], window, message, wParam, lParam);
  if (message == EM_REPLACESEL || message == WM_SETTEXT || message == TVM_INSERTITEMW) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_changed, &byte, 1);
  }
  return result;
}

void Watch(HWND window) {
  if (!window) return;
  g_watched[window] = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchingProcedure)));
}

// Prints what is new since the last call: the transcript's new text and the new errors.
class TranscriptPrinter {
 public:
  TranscriptPrinter(host::BrowserWindow& window, PanelDriver& panel, const LoadedAddon& addon)
      : m_window(window), m_panel(panel), m_describe(addon.Entry<DescribeFn>("OmbrixDescribePage")),
        m_colour(isatty(STDOUT_FILENO) != 0) {}

  // From the main thread.
  void PrintNews() {
    std::u16string transcript;
    std::string description;
    m_window.Run([&] {
      transcript = m_panel.Transcript();
      description = Describe();
    });
    // "Clear console" empties the view: its next text starts afresh.
    if (transcript.size() < m_printed) m_printed = 0;
    PrintTranscript(WideToUtf8(transcript.substr(m_printed)));
    m_printed = transcript.size();
    PrintErrors(description);
    std::fflush(stdout);
  }

 private:
  std::string Describe() const {
    if (!m_describe) return "{}";
    std::string text(static_cast<std::size_t>(m_describe(m_window.threadId(), 1, nullptr, 0, nullptr)), '\0');
    m_describe(m_window.threadId(), 1, text.data(), static_cast<int>(text.size()), nullptr);
    text.pop_back();
    return text;
  }

  const char* ColourOf(const std::string& line) const {
    if (!m_colour) return nullptr;
    if (line.starts_with("In [")) return "\x1b[32m";
    if (line.starts_with("Out[")) return "\x1b[31m";
    if (line.starts_with("Console [")) return "\x1b[34m";
    if (line.starts_with("error: ")) return "\x1b[1;31m";
    return nullptr;
  }

  void PrintLine(const std::string& line) const {
    const char* colour = ColourOf(line);
    std::printf("%s%s%s\n", colour ? colour : "", line.c_str(), colour ? "\x1b[0m" : "");
  }

  // Lines complete themselves as the view grows; a piece ends with its line break.
  void PrintTranscript(const std::string& news) {
    m_pending += news;
    for (std::size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
      PrintLine(m_pending.substr(0, end));
      m_pending.erase(0, end + 1);
    }
  }

  void PrintErrors(const std::string& description) {
    const nlohmann::json report = nlohmann::json::parse(description, nullptr, false);
    if (!report.is_object() || !report.contains("errors")) return;
    const nlohmann::json& errors = report["errors"];
    // A new page starts a new list.
    if (errors.size() < m_errors) m_errors = 0;
    for (std::size_t n = m_errors; n < errors.size(); ++n) {
      const nlohmann::json& error = errors[n];
      PrintLine("error: " + error.value("description", std::string()) + " (" + error.value("source", std::string()) + ")");
      for (const nlohmann::json& frame : error.value("frames", nlohmann::json::array()))
        PrintLine("  " + frame.value("file", std::string()) + " (line " + std::to_string(frame.value("line", 0)) + ") " +
                  frame.value("text", std::string()));
    }
    m_errors = errors.size();
  }

  host::BrowserWindow& m_window;
  PanelDriver& m_panel;
  DescribeFn m_describe;
  bool m_colour;
  std::size_t m_printed = 0;
  std::size_t m_errors = 0;
  std::string m_pending;
};

// The prompt: libedit's line editor and history, reading keys through a function of ours that
// also waits for news, printed above the line being typed, which is then drawn again.
class Prompt {
 public:
  Prompt(int changed, std::function<void()> printNews) : m_changed(changed), m_printNews(std::move(printNews)) {
    s_current = this;
    m_history = history_init();
    HistEvent event;
    history(m_history, &event, H_SETSIZE, kHistorySize);
    m_editor = el_init("ombrix", stdin, stdout, stderr);
    el_set(m_editor, EL_EDITOR, "emacs");
    el_set(m_editor, EL_PROMPT, &Prompt::Text);
    el_set(m_editor, EL_HIST, history, m_history);
    el_set(m_editor, EL_GETCFN, &Prompt::ReadKey);
    el_set(m_editor, EL_SIGNAL, 1);
  }
  ~Prompt() {
    el_end(m_editor);
    history_end(m_history);
    s_current = nullptr;
  }
  Prompt(const Prompt&) = delete;
  Prompt& operator=(const Prompt&) = delete;

  // The next line without its line break; nothing at the end of input (Ctrl-D).
  std::optional<std::string> ReadLine() {
    int count = 0;
    const char* line = el_gets(m_editor, &count);
    if (line == nullptr || count <= 0) return std::nullopt;
    std::string text(line, static_cast<std::size_t>(count));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    HistEvent event;
    if (!text.empty()) history(m_history, &event, H_ENTER, text.c_str());
    return text;
  }

 private:
  static const char* Text(EditLine*) { return kPrompt; }

  // One character of the terminal (UTF-8 decoded); news in between are printed at once.
  static int ReadKey(EditLine* editor, wchar_t* character) {
    Prompt& self = *s_current;
    std::mbstate_t state{};
    for (;;) {
      pollfd sources[] = {{STDIN_FILENO, POLLIN, 0}, {self.m_changed, POLLIN, 0}};
      if (poll(sources, 2, -1) < 0) return -1;
      if (sources[1].revents & POLLIN) {
        char drained[256];
        [[maybe_unused]] const ssize_t count = read(self.m_changed, drained, sizeof drained);
        // On a terminal the line being typed makes room for the news; it is drawn again below.
        if (isatty(STDOUT_FILENO)) std::printf("\r\x1b[K");
        self.m_printNews();
        el_set(editor, EL_REFRESH);
      }
      if (!(sources[0].revents & (POLLIN | POLLHUP))) continue;
      char byte = 0;
      if (read(STDIN_FILENO, &byte, 1) != 1) return 0;
      const std::size_t decoded = std::mbrtowc(character, &byte, 1, &state);
      if (decoded == static_cast<std::size_t>(-2)) continue;  // more bytes of the character follow
      if (decoded == static_cast<std::size_t>(-1)) return -1;
      return 1;
    }
  }

  static inline Prompt* s_current = nullptr;
  int m_changed;
  std::function<void()> m_printNews;
  History* m_history = nullptr;
  EditLine* m_editor = nullptr;
};

std::optional<std::string> ParseOptions(std::span<char* const> args) {
  std::optional<std::string> page;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    if (arg == "--registry" && i + 1 < args.size()) {
      setenv("OMBRIX_REGISTRY", args[++i], 1);
    } else if (arg.starts_with("-") || page) {
      return std::nullopt;
    } else {
      page = arg;
    }
  }
  return page;
}

// Until Ctrl-D: news when the panel changes, a typed line into the panel's input line.
void Converse(PanelDriver& panel, TranscriptPrinter& printer, int changed) {
  Prompt prompt(changed, [&] { printer.PrintNews(); });
  while (const auto line = prompt.ReadLine()) {
    if (!line->empty()) panel.Type(*line, kEvaluationLimit);
    printer.PrintNews();
  }
  std::printf("\n");
}

int RunConsole(std::span<char* const> args) {
  const auto page = ParseOptions(args);
  const auto url = page ? PageAddress(*page) : std::nullopt;
  if (!url) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  // Keys arrive in the terminal's encoding.
  std::setlocale(LC_CTYPE, "");
  const AddonHost addonHost;
  int pipeEnds[2];
  if (!addonHost.registered() || pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "ombrix console: the add-on could not be registered\n");
    return 1;
  }
  g_changed = pipeEnds[1];
  int status = 0;
  {
    host::BrowserWindow window;
    WaitForAddonDebugger(addonHost.addon(), window);
    window.Run([&window, address = Utf8ToWide(*url)] { window.NavigateTo(address); });
    window.WaitUntilSettled();
    PanelDriver panel(window);
    if (panel.Open(PanelMode::Console)) {
      window.Run([&] {
        Watch(panel.Control(kPanelConsoleView));
        Watch(panel.Control(kPanelErrorTree));
      });
      TranscriptPrinter printer(window, panel, addonHost.addon());
      printer.PrintNews();
      Converse(panel, printer, pipeEnds[0]);
    } else {
      std::fprintf(stderr, "ombrix console: the panel did not open\n");
      status = 1;
    }
    window.Close();
  }
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  return status;
}

const SubcommandRegistration registration({"console", "[--registry FILE] PAGE",
                                           "open PAGE with the add-on's panel in the terminal: its transcript, and a "
                                           "prompt whose lines are evaluated in the page",
                                           RunConsole});

}  // namespace
}  // namespace ombrix::cli
