// `ombrix run`: opens one browser window with the add-on on a page, waits until the page has
// settled (or the time limit), evaluates the requested expressions and prints what the
// add-on recorded: the notifier's line, the console entries and the errors with their frames.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/browser/browser_modules.h"
#include "host/browser/browser_window.h"
#include "host/cli/addon_entry.h"
#include "host/cli/addon_host.h"
#include "host/cli/addon_module.h"
#include "host/cli/browser_engine.h"
#include "host/cli/page_address.h"
#include "host/cli/panel_driver.h"
#include "host/cli/report_text.h"
#include "host/cli/subcommand.h"
#include "host/settle/settle_wait.h"
#include "platform/base/clock.h"
#include "platform/base/json_text.h"
#include "platform/base/text_conversion.h"
#include "platform/com/bstr.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/window_position.h"

namespace ombrix::cli {
namespace {

using namespace std::chrono_literals;
using EvaluateFn = int (*)(IWebBrowser2*, const char16_t*, unsigned, char16_t*, int);

constexpr unsigned kEvaluationLimitMs = 10000;
constexpr auto kEngineStartLimit = 60s;
constexpr int kResultCapacity = 1 << 16;

struct Evaluation {
  std::string expression;
  int status = 0;
  std::string result;
};

struct RunOptions {
  bool json = false;
  bool failOnError = false;
  std::chrono::milliseconds timeout = 30s;
  host::SettleRules settle;
  std::vector<std::string> expressions;
  std::string page;
  std::string engine = "builtin";
  host::EmulationSettings emulation;
  std::optional<PanelMode> panel;
  int selectError = 0;  // from 1; 0: none
  std::string screenshot;
  std::optional<SIZE> size;
};

// "800x600": both parts positive.
std::optional<SIZE> ParseSize(const std::string& text) {
  int width = 0, height = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2 || width <= 0 || height <= 0)
    return std::nullopt;
  return SIZE{width, height};
}

constexpr char kUsage[] =
    "usage: ombrix run [--json] [--timeout SECONDS] [--eval EXPRESSION]... [--registry FILE] [--fail-on-error]\n"
    "                  [--browser-version MAJOR[.MINOR]] [--engine builtin|chromium] [--panel console|source]\n"
    "                  [--select-error N] [--screenshot FILE.png [--size WIDTHxHEIGHT]]\n"
    "                  [--settle-window MILLISECONDS] PAGE\n";

std::optional<RunOptions> ParseOptions(std::span<char* const> args) {
  RunOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--json") {
      options.json = true;
    } else if (arg == "--fail-on-error") {
      options.failOnError = true;
    } else if (arg == "--timeout" && hasValue) {
      const double seconds = std::atof(args[++i]);
      if (seconds <= 0) return std::nullopt;
      options.timeout = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    } else if (arg == "--settle-window" && hasValue) {
      const long milliseconds = std::atol(args[++i]);
      if (milliseconds < 0) return std::nullopt;
      options.settle.window = std::chrono::milliseconds(milliseconds);
    } else if (arg == "--eval" && hasValue) {
      options.expressions.push_back(args[++i]);
    } else if (arg == "--browser-version" && hasValue) {
      const auto version = host::ParseBrowserVersion(args[++i]);
      if (!version) return std::nullopt;
      options.emulation.browserVersion = *version;
    } else if (arg == "--engine" && hasValue) {
      options.engine = args[++i];
    } else if (arg == "--panel" && hasValue) {
      options.panel = ParsePanelMode(args[++i]);
      if (!options.panel) return std::nullopt;
    } else if (arg == "--select-error" && hasValue) {
      options.selectError = std::atoi(args[++i]);
      if (options.selectError < 1) return std::nullopt;
    } else if (arg == "--screenshot" && hasValue) {
      options.screenshot = args[++i];
    } else if (arg == "--size" && hasValue) {
      options.size = ParseSize(args[++i]);
      if (!options.size) return std::nullopt;
    } else if (arg == "--registry" && hasValue) {
      setenv("OMBRIX_REGISTRY", args[++i], 1);
    } else if (arg.starts_with("-") || !options.page.empty()) {
      return std::nullopt;
    } else {
      options.page = arg;
    }
  }
  if (options.page.empty() || (options.size && options.screenshot.empty())) return std::nullopt;
  if (options.selectError && options.panel != PanelMode::Source) return std::nullopt;
  return options;
}

class Report {
 public:
  Report(const RunOptions& options, std::string url) : m_options(options), m_url(std::move(url)) {}

  void Print(const std::string& description, bool settled, const std::vector<Evaluation>& evaluations,
             const std::string& panel, const std::vector<host::AnsweredDialog>& dialogs,
             std::size_t dialogsNotListed, const std::vector<host::OpenedWindow>& windows) const {
    if (!m_options.json) {
      std::string text = description + panel + DialogLines(dialogs) + WindowLines(windows);
      if (dialogsNotListed > 0) text += "dialog: " + std::to_string(dialogsNotListed) + " more not listed\n";
      for (size_t n = 0; n < evaluations.size(); ++n)
        text += "In [" + std::to_string(n + 1) + "]= " + evaluations[n].expression + "\nOut[" + std::to_string(n + 1) +
                "]= " + (evaluations[n].status == 0 ? evaluations[n].result : StatusText(evaluations[n].status)) + "\n";
      std::fputs(TerminalText(text).c_str(), stdout);
      return;
    }
    std::string list;
    for (const Evaluation& evaluation : evaluations)
      list += (list.empty() ? "" : ", ") + ("{\"expression\": \"" + JsonText(evaluation.expression) +
                                            "\", \"status\": " + std::to_string(evaluation.status) +
                                            ", \"result\": \"" + JsonText(evaluation.result) + "\"}");
    // The add-on's description is an object; the run adds its own fields around it. A window
    // that never answered gave none: its fields are then empty.
    const std::string fields = description.size() >= 2 ? description.substr(1, description.size() - 2)
                                                        : R"("notifier": "", "console": [], "errors": [])";
    std::printf(
        "{\"url\": \"%s\", \"settled\": %s, %s, \"evaluations\": [%s], \"dialogs\": %s, \"dialogsNotListed\": %zu, "
        "\"windows\": %s, \"panel\": %s}\n",
        JsonText(m_url).c_str(), settled ? "true" : "false", fields.c_str(), list.c_str(), DialogsJson(dialogs).c_str(),
        dialogsNotListed, WindowsJson(windows).c_str(), panel.empty() ? "null" : panel.c_str());
  }

 private:
  static const char* StatusText(int status) {
    switch (status) {
      case 1: return "(no debugger)";
      case 3: return "(the debugger is not attached)";
      case 4: return "(no script runs in this window)";
      case 5: return "(evaluation failed)";
      case 6: return "(evaluation timed out)";
      case 7: return "(another evaluation is pending)";
      case -1: return "(the panel printed nothing)";
      default: return "(no answer)";
    }
  }

  const RunOptions& m_options;
  std::string m_url;
};

// The add-on's entries that a run reads, called on the window's thread.
class AddonSession {
 public:
  explicit AddonSession(const LoadedAddon& addon) : m_addon(addon) {}
  const LoadedAddon& module() const { return m_addon; }
  std::string Describe(DWORD threadId, bool json, bool* busy) const { return m_addon.DescribePage(threadId, json, busy); }
  std::string DescribePanel(IWebBrowser2* browser, bool json) const { return m_addon.DescribePanel(browser, json); }
  Evaluation Evaluate(IWebBrowser2* browser, const std::string& expression, unsigned limitMs) const {
    Evaluation evaluation{expression, 1, {}};
    const auto evaluate = m_addon.Entry<EvaluateFn>("OmbrixEvaluate");
    if (!evaluate) return evaluation;
    std::u16string result(kResultCapacity, u'\0');
    evaluation.status = evaluate(browser, Utf8ToWide(expression).c_str(), limitMs, result.data(), kResultCapacity);
    result.resize(std::char_traits<char16_t>::length(result.c_str()));
    evaluation.result = WideToUtf8(result);
    return evaluation;
  }

 private:
  const LoadedAddon& m_addon;
};

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()), 0ms);
}

// Runs call on the window's thread; nothing when it has not run by the deadline (it may still
// run later, so it must own or outlive what it uses).
template <class Result>
std::optional<Result> CallBefore(host::BrowserWindow& window, Clock::time_point deadline,
                                 std::function<Result()> call) {
  struct Outcome {
    std::mutex mutex;
    std::optional<Result> value;
  };
  auto outcome = std::make_shared<Outcome>();
  const bool ran = window.Run(
      [outcome, call = std::move(call)] {
        Result value = call();
        std::lock_guard lock(outcome->mutex);
        outcome->value = std::move(value);
      },
      Left(deadline));
  std::lock_guard lock(outcome->mutex);
  return ran ? std::move(outcome->value) : std::nullopt;
}

struct Description {
  std::string json;
  std::string text;
  std::string panel;
  std::string location;  // the page the window shows, which a script may have moved elsewhere
  bool busy = true;
};

// The JSON report always (the run's exit status reads it), the text one only for a text report.
Description Describe(const AddonSession& addon, DWORD threadId, bool withText) {
  Description description;
  description.json = addon.Describe(threadId, true, &description.busy);
  if (withText) description.text = addon.Describe(threadId, false, nullptr);
  return description;
}

// The address the window's browser shows; on the window's thread.
std::string LocationOf(host::BrowserWindow& window) {
  std::string address;
  BSTR location = nullptr;
  if (SUCCEEDED(window.browser()->get_LocationURL(&location)) && location) address = WideToUtf8(location);
  SysFreeString(location);
  return address;
}

// Pages settle by the host's events (host/settle/, with what another engine adds), and the
// add-on's page record must be idle too; false when the deadline came first. last keeps the
// latest description the window gave.
bool WaitUntilSettled(host::BrowserWindow& window, const AddonSession& addon, const host::SettleRules& rules,
                      Clock::time_point deadline, bool withText, Description& last) {
  const DWORD threadId = window.threadId();
  return host::WaitForSettledPage(window, rules, deadline, [&] {
    auto now = CallBefore<Description>(window, deadline,
                                       [&addon, threadId, withText] { return Describe(addon, threadId, withText); });
    if (now) last = std::move(*now);
    return now && !last.busy;
  });
}

// Waits for an engine that started meanwhile (chromium) and moves the deadlines by the wait:
// the engine's start is not the page's time.
bool WaitForEngine(const EngineReady& ready, Clock::time_point& deadline, Clock::time_point& reportDeadline,
                   std::string* error) {
  if (!ready) return true;
  const auto start = Clock::now();
  if (!ready(kEngineStartLimit, error)) return false;
  const auto waited = Clock::now() - start;
  deadline += waited;
  reportDeadline += waited;
  return true;
}

// Each evaluation bounded by what is left of the run.
unsigned EvaluationLimit(Clock::time_point deadline) {
  return static_cast<unsigned>(
      std::min<std::chrono::milliseconds>(std::chrono::milliseconds(kEvaluationLimitMs), Left(deadline)).count());
}

// The expressions in turn, in one call on the window's thread: two thread hops per run rather
// than per expression. What the call has not answered by the deadline is reported as timed out.
std::vector<Evaluation> EvaluateThroughRequests(host::BrowserWindow& window, const AddonSession& addon,
                                                const RunOptions& options, Clock::time_point deadline) {
  struct Answers {
    std::mutex mutex;
    std::vector<Evaluation> list;
  };
  auto answers = std::make_shared<Answers>();
  window.Run(
      [answers, &addon, &window, expressions = options.expressions, deadline] {
        for (const std::string& expression : expressions) {
          Evaluation evaluation = Left(deadline) > 0ms
                                      ? addon.Evaluate(window.browser(), expression, EvaluationLimit(deadline))
                                      : Evaluation{expression, 6, {}};
          std::lock_guard lock(answers->mutex);
          answers->list.push_back(std::move(evaluation));
        }
      },
      Left(deadline));
  std::lock_guard lock(answers->mutex);
  std::vector<Evaluation> evaluations = answers->list;
  for (size_t n = evaluations.size(); n < options.expressions.size(); ++n)
    evaluations.push_back({options.expressions[n], 6, {}});
  return evaluations;
}

// The panel opened as the user opens it, each expression typed into its input line.
std::vector<Evaluation> EvaluateInPanel(host::BrowserWindow& window, const RunOptions& options,
                                        Clock::time_point deadline) {
  PanelDriver driver(window);
  if (!driver.Open(*options.panel)) std::fprintf(stderr, "ombrix run: the panel did not open\n");
  if (options.selectError && !driver.SelectError(options.selectError))
    std::fprintf(stderr, "ombrix run: the panel shows no error %d\n", options.selectError);
  std::vector<Evaluation> evaluations;
  for (const std::string& expression : options.expressions) {
    const TypedEvaluation typed = driver.Type(expression, std::chrono::milliseconds(EvaluationLimit(deadline)));
    evaluations.push_back({expression, typed.status, typed.result});
  }
  return evaluations;
}

int RunPage(std::span<char* const> args) {
  const auto options = ParseOptions(args);
  if (!options) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  const auto url = PageAddress(options->page);
  if (!url) {
    std::fprintf(stderr, "ombrix run: cannot open page '%s': no such readable file\n", options->page.c_str());
    return 2;
  }
  std::string engineError;
  EngineReady engineReady;
  const EngineView view = options->screenshot.empty() ? EngineView::Unseen : EngineView::Captured;
  auto browserOptions = BrowserOptionsForEngine(options->engine, view, options->timeout, &engineError, &engineReady);
  if (!browserOptions) {
    std::fprintf(stderr, "ombrix run: %s\n", engineError.c_str());
    return 1;
  }
  browserOptions->answerDialogs = true;
  // Nobody watches a run's windows: the add-on's sleeps pace only its animations (the
  // notifier's slide), so they move the process's time on instead of waiting it out, and
  // timers and counters see that time as passed.
  kernel::SetSleepsSkipped(true);
  // The whole run ends within the time-out and a second: the page is stopped at the time-out,
  // the evaluations and the report share the second.
  auto deadline = Clock::now() + options->timeout;
  auto reportDeadline = deadline + 800ms;
  const AddonHost addonHost(options->emulation);
  if (!addonHost.registered()) {
    std::fprintf(stderr, "ombrix run: the add-on module %s could not be registered\n", DefaultAddonModule().c_str());
    return 1;
  }
  const AddonSession addon(addonHost.addon());
  int status = 0;
  {
    // The window creates the registered helper objects, the add-on's among them.
    host::BrowserWindow window({}, std::move(*browserOptions));
    if (options->size)
      window.Run([&] { MoveWindow(window.frameWindow(), 0, 0, options->size->cx, options->size->cy, TRUE); });
    // The page loads once the add-on's debugger is there, so that its errors are captured.
    WaitForAddonDebugger(addon.module(), window, deadline);
    if (!WaitForEngine(engineReady, deadline, reportDeadline, &engineError)) {
      std::fprintf(stderr, "ombrix run: %s\n", engineError.c_str());
      window.Close();
      return 1;
    }
    window.Run([&window, address = Utf8ToWide(*url)] { window.NavigateTo(address); }, Left(deadline));
    Description last;
    const bool withText = !options->json;
    const bool settled = WaitUntilSettled(window, addon, options->settle, deadline, withText, last);
    if (!settled) window.InterruptScript();
    std::vector<Evaluation> evaluations = options->panel ? EvaluateInPanel(window, *options, reportDeadline)
                                                         : EvaluateThroughRequests(window, addon, *options, reportDeadline);
    const DWORD threadId = window.threadId();
    const bool json = options->json;
    const auto final = CallBefore<Description>(window, reportDeadline, [&addon, &window, threadId, json] {
      Description description = Describe(addon, threadId, !json);
      description.panel = addon.DescribePanel(window.browser(), json);
      description.location = LocationOf(window);
      return description;
    });
    const Description& description = final ? *final : last;
    if (final && !options->screenshot.empty() && !gdi::SaveWindowAsPng(window.frameWindow(), options->screenshot)) {
      std::fprintf(stderr, "ombrix run: cannot write the screenshot %s\n", options->screenshot.c_str());
      status = 2;
    }
    Report(*options, description.location.empty() ? *url : description.location).Print(json ? description.json : description.text, settled, evaluations,
                                 description.panel, window.AnsweredDialogs(), window.DialogsNotListed(),
                                 window.OpenedWindows());
    // Error records are the only objects with a kind; texts cannot fake one, their quotes are escaped.
    if (status == 0 && options->failOnError && description.json.find("\"kind\": ") != std::string::npos) status = 1;
    if (!final) {
      // The window's thread is held outside the engine (a transfer, say): the report is out,
      // and the run does not wait for it.
      std::fflush(stdout);
      std::_Exit(status);
    }
    window.Close();
  }
  return status;
}

const SubcommandRegistration registration({"run",
                                           "[--json] [--timeout SECONDS] [--eval EXPRESSION]... [--browser-version V] [--engine E] "
                                           "[--panel console|source] [--select-error N] [--screenshot FILE.png [--size WxH]] PAGE",
                                           "open PAGE in the host browser with the add-on and report what it recorded",
                                           RunPage});

}  // namespace
}  // namespace ombrix::cli
