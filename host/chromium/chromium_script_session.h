// The debugging service's view of a chromium page: its scripts become documents (their text
// from the engine, lines counted from the script's own start, as for the built-in engine's
// documents), pauses on uncaught errors and rejections become error breaks with their
// frames, requested pauses become halts, scripts that fail to parse become compile errors,
// and evaluations run in the paused frame. The page's events are given to it in order.
//
// Thread: events on the connection's reader thread; the service's calls on any thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/chromium/chromium_browser.h"
#include "host/debug/debug_service.h"
#include "host/debug/script_session.h"

namespace ombrix::host::chromium {

class ChromiumScriptSession : public debug::ScriptSession, public std::enable_shared_from_this<ChromiumScriptSession> {
 public:
  ChromiumScriptSession(DWORD threadId, std::shared_ptr<ChromiumBrowser> browser, debug::SessionListener& listener);

  // Asks the engine to report scripts and to pause on uncaught errors (before the commands
  // sent after this one).
  void Enable();
  // A Debugger or Runtime event of the page.
  void HandleEvent(const std::string& method, const std::string& params);

  // ScriptSession
  DWORD threadId() const override { return m_threadId; }
  bool paused() const override;
  std::optional<std::vector<debug::CallFrame>> callStack(std::chrono::milliseconds timeout) override;
  void evaluate(std::int32_t level, const std::string& expression,
                std::function<void(std::optional<debug::EvalReply>)> done) override;
  void abortEvaluation() override;
  void resume() override;
  void requestPause() override;
  std::vector<std::shared_ptr<const script::ScriptDocument>> documents() const override;
  void markErrorGivenToDebugger() override {}

 private:
  struct Script {
    std::string url;
    int startLine = 0;
    int startColumn = 0;
    bool failedToParse = false;
    std::shared_ptr<const script::ScriptDocument> document;  // once its text has come
  };
  struct Frame {
    std::string callFrameId;
    debug::CallFrame frame;
  };

  void ScriptParsed(const std::string& params, bool failed);
  void Paused(const std::string& params);
  void ExceptionThrown(const std::string& params);
  void Resumed();
  // Hands the break over once the texts asked for so far have come (replies keep their order).
  void DeliverAfterPendingTexts(debug::BreakEvent event);
  void FetchText(const std::string& scriptId);
  // Line (one-based) and column of a place in a script, counted from the script's own start.
  void PlaceInScript(const Script& script, int line, int column, std::uint32_t& outLine, std::uint32_t& outColumn) const;

  const DWORD m_threadId;
  std::shared_ptr<ChromiumBrowser> m_browser;
  debug::SessionListener& m_listener;
  mutable std::mutex m_mutex;  // guards everything below
  std::map<std::string, Script> m_scripts;  // by script id
  std::vector<Frame> m_frames;               // of the current pause
  bool m_paused = false;
  bool m_resumeSent = false;
  bool m_pauseRequested = false;
};

// The name under which a document of that script is known to the service.
std::string EngineNameOfScript(const std::string& scriptId);

}  // namespace ombrix::host::chromium
