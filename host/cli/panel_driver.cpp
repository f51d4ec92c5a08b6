/*
 * Drives the panel with injected mouse and key input and reads the outcome back through window
 * messages. Open has to succeed first, as Type and Transcript look their controls up afresh in the
 * open panel. After injecting input the methods wait in Pump for a visible sign that it took
 * effect, such as a control appearing, a button being checked or the input line coming back
 * enabled. Type tells a printed answer from none by counting output headings before and after.
 */
#include "host/cli/panel_driver.h"

#include "platform/base/text_conversion.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/toolbar.h"
#include "platform/user/automation.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"

namespace ombrix::cli {
namespace {

using namespace std::chrono_literals;

// The notifier's status line and the " / " between its counts, inside the clickable range.
constexpr int kNotifierStatusLine = 4011;
constexpr char16_t kNotifierCountsJoint[] = u" / ";
constexpr int kSourceCommand = 1044;
constexpr int kConsoleCommand = 1045;
constexpr char16_t kOutHeading[] = u"Out[";
constexpr auto kStepLimit = 5s;

// The buffer has one character more than the reported length for the terminator, then shrinks to
// the count really copied.
std::u16string ReadText(HWND window) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::size_t Count(const std::u16string& text, std::u16string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The output of the last pair: what follows its Out[n]= line, without the line breaks the
// view ends with.
std::string LastResult(const std::u16string& text) {
  // With no heading both searches give npos, so the result is empty. Otherwise the text starts
  // after the heading's line break and its leading spaces.
  const std::size_t heading = text.rfind(kOutHeading);
  std::size_t start = text.find(u'\n', heading);
  start = start == std::u16string::npos ? text.size() : start + 1;
  while (start < text.size() && text[start] == u' ') ++start;
  std::u16string result = text.substr(start);
  while (!result.empty() && result.back() == u'\n') result.pop_back();
  return WideToUtf8(result);
}

void Click(HWND window, POINT point) {
  user::InjectMouse(window, WM_MOUSEMOVE, point);
  user::InjectMouse(window, WM_LBUTTONDOWN, point);
  user::InjectMouse(window, WM_LBUTTONUP, point);
}

}  // namespace

std::optional<PanelMode> ParsePanelMode(const std::string& text) {
  if (text == "console") return PanelMode::Console;
  if (text == "source") return PanelMode::Source;
  return std::nullopt;
}

// The panel is the first child of the bar window's first child; null while either is absent.
HWND PanelDriver::Panel() const {
  HWND client = GetWindow(m_window.barWindow(), GW_CHILD);
  return client ? GetWindow(client, GW_CHILD) : nullptr;
}

std::u16string PanelDriver::Transcript() const {
  const std::u16string text = ReadText(Control(kPanelConsoleView));
  std::u16string out;
  out.reserve(text.size());
  // The "\r" of a "\r\n" is dropped and a lone "\r" becomes "\n", so "a\r\nb\rc" reads as
  // "a\nb\nc".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == WCH_EMBEDDING) continue;
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    out += text[i] == u'\r' ? u'\n' : text[i];
  }
  return out;
}

HWND PanelDriver::Control(int id) const {
  HWND panel = Panel();
  return panel ? GetDlgItem(panel, id) : nullptr;
}

bool PanelDriver::Pump(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  bool held = false;
  // Run gets five seconds more than PumpUntil, so the inner limit runs out first: a 5 s wait
  // allows Run 10 s.
  m_window.Run([&] { held = m_window.PumpUntil(done, limit); }, limit + kStepLimit);
  return held;
}

// A click on the counts of the notifier's status line, as a user opens the panel; false when
// the bar is not on view (a page without entries has it slid away).
bool PanelDriver::ClickNotifierLink() {
  HWND line = automation::FindWindowMatching(
      automation::WindowQuery::OfClass(u"RichEdit20A").WithId(kNotifierStatusLine), m_window.documentView());
  const std::u16string text = line ? ReadText(line) : std::u16string();
  const std::size_t counts = text.find(kNotifierCountsJoint);
  if (counts == std::u16string::npos) return false;
  POINTL at{};
  // The rich edit writes the position through the pointer in WPARAM. One past the joint's start is
  // the "/" itself, and the click lands two pixels into it.
  SendMessageW(line, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), static_cast<LPARAM>(counts + 1));
  RECT client{};
  GetClientRect(line, &client);
  Click(line, POINT{at.x + 2, (client.top + client.bottom) / 2});
  return Pump([&] { return Control(kPanelMainToolbar) != nullptr; }, kStepLimit);
}

bool PanelDriver::Open(PanelMode mode) {
  bool opened = ClickNotifierLink();
  if (!opened) {
    // Without the link, the toolbar buttons are pressed in turn until one press reports success.
    m_window.Run([&] {
      for (std::size_t index = 0; index < m_window.toolbarButtons().size() && !opened; ++index)
        opened = m_window.PressToolbarButton(index);
    });
  }
  HWND toolbar = Control(kPanelMainToolbar);
  if (!opened || !toolbar) return false;
  const int command = mode == PanelMode::Console ? kConsoleCommand : kSourceCommand;
  RECT button{};
  // TB_GETRECT takes the button's command id, not its index, so the button's place on the toolbar
  // does not matter.
  SendMessageW(toolbar, TB_GETRECT, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&button));
  Click(toolbar, POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
  return Pump([&] { return SendMessageW(toolbar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(command), 0) > 0; }, kStepLimit);
}

TypedEvaluation PanelDriver::Type(const std::string& expression, std::chrono::milliseconds limit) {
  HWND line = Control(kPanelInputLine);
  if (!line) return {-1, {}};
  RECT client{};
  GetClientRect(line, &client);
  Click(line, POINT{client.right / 2, client.bottom / 2});
  Pump([&] { return GetFocus() == line; }, kStepLimit);
  // Counted before typing, since earlier pairs stay in the transcript and only an increase shows a
  // new one.
  const std::size_t pairsBefore = Count(Transcript(), kOutHeading);
  user::InjectText(line, Utf8ToWide(expression));
  user::InjectKey(line, VK_RETURN, true);
  user::InjectKey(line, VK_RETURN, false);
  // The line is disabled from the request until its answer; the answer enables it again.
  bool sent = false;
  const bool answered = Pump(
      [&] {
        // Remembers that the line was once disabled. Without this the still enabled line would
        // pass for an answer before the request had gone out.
        sent = sent || !IsWindowEnabled(line);
        return sent && IsWindowEnabled(line);
      },
      limit);
  if (!answered) return {6, {}};
  const std::u16string transcript = Transcript();
  if (Count(transcript, kOutHeading) == pairsBefore) return {-1, {}};
  return {0, LastResult(transcript)};
}

}  // namespace ombrix::cli
