// The add-on's panel in a front end's browser window, driven as a user drives it: opened with
// a click on the notifier's counts (or, with the notifier away, the add-on's toolbar
// button), its mode chosen with a click on the mode's toolbar button, an
// expression typed into the input line and entered with Enter (through the browser's loop, so
// the band's keyboard handling sees it), and the answer read from the console view.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "host/browser/browser_window.h"

namespace ombrix::cli {

enum class PanelMode { Source, Console };

// The panel's controls, as its dialog template numbers them.
inline constexpr int kPanelInputLine = 4005;
inline constexpr int kPanelErrorTree = 4007;
inline constexpr int kPanelConsoleView = 4009;
inline constexpr int kPanelMainToolbar = 106;

std::optional<PanelMode> ParsePanelMode(const std::string& text);

struct TypedEvaluation {
  // 0: a pair was printed; -1: the line came back without one; 6: no answer in time.
  int status = 0;
  std::string result;  // the Out text as the console view shows it
};

class PanelDriver {
 public:
  explicit PanelDriver(host::BrowserWindow& window) : m_window(window) {}

  // From any thread but the window's. False when no panel appeared.
  bool Open(PanelMode mode);
  TypedEvaluation Type(const std::string& expression, std::chrono::milliseconds limit);
  // Clicks the number-th error of the Source mode's tree (from 1); false without that error.
  bool SelectError(int number);
  // A control of the open panel, or null.
  HWND Control(int id) const;
  // The console view's text as a user reads it: pictures left out, lines joined with "\n".
  std::u16string Transcript() const;

 private:
  HWND Panel() const;
  bool ClickNotifierLink();
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit);

  host::BrowserWindow& m_window;
};

}  // namespace ombrix::cli
