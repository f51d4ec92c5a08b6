/*
 * Follows a page's scripts and pauses from its debugger events and answers the debugging service
 * from that record. A parsed script is stored first and its text fetched afterwards; the reply
 * makes the document and announces it. A pause stores its frames, which callStack and evaluate
 * then use, and the break reaches the listener only after a further round trip, so that earlier
 * texts have come. The pause flags and both containers are shared between threads under m_mutex,
 * which is released before a command is sent or the service is called.
 */
#include "host/chromium/chromium_script_session.h"

#include <nlohmann/json.hpp>

#include "host/chromium/page_timer_script.h"
#include "host/script/engine_text.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_cache.h"

namespace ombrix::host::chromium {
namespace {

using nlohmann::json;

// "a/b.js?v=1/2" gives "b.js": the query is cut first because it may hold slashes of its own. An
// address ending in a slash gives an empty name.
std::u16string FileTail(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const std::size_t slash = url.find_last_of('/');
  return Utf8ToWide(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

// The thrown value's text, as String(value) gives it: the engine's description of an error
// goes on with its stack, which the frames give already.
std::u16string ThrownText(const json& value) {
  if (!value.is_object()) return u"";
  if (value.contains("description")) {
    const std::string description = value["description"].get<std::string>();
    // "Error: x\n    at f" becomes "Error: x". Without a stack, or for a value that is not an
    // error, npos makes substr keep the whole text.
    const std::size_t stack = value.value("subtype", "") == "error" ? description.find("\n    at ") : std::string::npos;
    return Utf8ToWide(description.substr(0, stack));
  }
  if (value.contains("value")) {
    const json& primitive = value["value"];
    // A string is given without quotes; dump would add them. Other values take their JSON form,
    // such as 42 or null.
    return Utf8ToWide(primitive.is_string() ? primitive.get<std::string>() : primitive.dump());
  }
  return Utf8ToWide(value.value("type", "undefined"));
}

// The frame's function; code outside any function is named "global", as the built-in
// engine names it.
std::string FunctionName(const json& frame) {
  // An anonymous function also has an empty name, so the innermost scope, first in the chain,
  // decides: a local scope there leaves the name empty.
  const std::string name = frame.value("functionName", "");
  const json scopes = frame.value("scopeChain", json::array());
  const std::string innermost = scopes.empty() ? "" : scopes[0].value("type", "");
  return name.empty() && (innermost == "global" || innermost == "script" || innermost == "module") ? "global" : name;
}

// The default dump throws on invalid UTF-8; this one replaces the bad bytes, so an odd expression
// cannot end in an exception.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

// Script "12" becomes "chromium:12". Paused and DeliverAfterPendingTexts get the id back by taking
// what follows the first colon, so the prefix must hold no other colon.
std::string EngineNameOfScript(const std::string& scriptId) { return "chromium:" + scriptId; }

ChromiumScriptSession::ChromiumScriptSession(DWORD threadId, std::shared_ptr<ChromiumBrowser> browser,
                                             debug::SessionListener& listener)
    : m_threadId(threadId), m_browser(std::move(browser)), m_listener(listener) {}

void ChromiumScriptSession::Enable() {
  m_browser->Send("Debugger.enable", "{}", [](DevToolsReply) {});
  // Comes second because the engine accepts this setting only once its debugger is enabled.
  m_browser->Send("Debugger.setPauseOnExceptions", R"({"state": "uncaught"})", [](DevToolsReply) {});
}

void ChromiumScriptSession::HandleEvent(const std::string& method, const std::string& params) {
  if (method == "Debugger.scriptParsed") {
    ScriptParsed(params, false);
  } else if (method == "Debugger.scriptFailedToParse") {
    ScriptParsed(params, true);
  } else if (method == "Debugger.paused") {
    Paused(params);
  } else if (method == "Debugger.resumed") {
    Resumed();
  } else if (method == "Runtime.exceptionThrown") {
    ExceptionThrown(params);
  }
}

void ChromiumScriptSession::ScriptParsed(const std::string& params, bool failed) {
  const json parsed = json::parse(params, nullptr, false);
  if (!parsed.is_object()) return;
  const std::string scriptId = parsed.value("scriptId", "");
  if (parsed.value("url", "") == kHostScriptUrl) return;
  {
    std::lock_guard lock(m_mutex);
    m_scripts[scriptId] =
        Script{parsed.value("url", ""), parsed.value("startLine", 0), parsed.value("startColumn", 0), failed, nullptr};
  }
  // The entry must be stored before this, since the reply looks it up and gives up when it is
  // missing.
  FetchText(scriptId);
}

void ChromiumScriptSession::FetchText(const std::string& scriptId) {
  // A weak pointer, so that a command still under way does not keep the session alive; a late
  // reply finds it gone and does nothing.
  std::weak_ptr<ChromiumScriptSession> weak = weak_from_this();
  m_browser->Send("Debugger.getScriptSource", json{{"scriptId", scriptId}}.dump(), [weak, scriptId](DevToolsReply reply) {
    const auto self = weak.lock();
    if (!self || !reply.ok) return;
    const json result = json::parse(reply.result, nullptr, false);
    std::shared_ptr<const script::ScriptDocument> document;
    {
      std::lock_guard lock(self->m_mutex);
      const auto it = self->m_scripts.find(scriptId);
      // A script that already has its document keeps it, so a second reply does not announce
      // another.
      if (it == self->m_scripts.end() || it->second.document) return;
      const std::u16string url = Utf8ToWide(it->second.url);
      const std::string text = result.is_object() ? result.value("scriptSource", "") : "";
      document = std::make_shared<script::ScriptDocument>(script::DocumentNames{url, FileTail(it->second.url), url},
                                                          Utf8ToWide(text), EngineNameOfScript(scriptId), 0);
      it->second.document = document;
      // The URL cache answers what the engine loaded, as for pages the host loads itself
      // (an inline script's address is its page's, cached already).
      if (!url.empty() && !inet::FindInUrlCache(url)) inet::StoreInUrlCache(url, text);
    }
    // Called without the lock, because the service may call back into methods that take the same
    // mutex.
    debug::DebugService::instance().addDocument(self, document);
  });
}

void ChromiumScriptSession::PlaceInScript(const Script& script, int line, int column, std::uint32_t& outLine,
                                          std::uint32_t& outColumn) const {
  const int relative = std::max(line - script.startLine, 0);
  outLine = static_cast<std::uint32_t>(relative + 1);
  outColumn = static_cast<std::uint32_t>(std::max(relative == 0 ? column - script.startColumn : column, 0));
}

void ChromiumScriptSession::Paused(const std::string& params) {
  const json parsed = json::parse(params, nullptr, false);
  if (!parsed.is_object()) return;
  const std::string reason = parsed.value("reason", "");
  debug::BreakEvent event;
  {
    std::lock_guard lock(m_mutex);
    m_paused = true;
    // Cleared with each new pause, or resume() would take the earlier command for this pause's and
    // send nothing.
    m_resumeSent = false;
    m_frames.clear();
    for (const json& frame : parsed.value("callFrames", json::array())) {
      const json location = frame.value("location", json::object());
      const std::string scriptId = location.value("scriptId", "");
      Frame entry{frame.value("callFrameId", ""), {EngineNameOfScript(scriptId), FunctionName(frame), 0, 0, 0}};
      if (const auto it = m_scripts.find(scriptId); it != m_scripts.end())
        PlaceInScript(it->second, location.value("lineNumber", 0), location.value("columnNumber", 0), entry.frame.line,
                      entry.frame.column);
      m_frames.push_back(std::move(entry));
    }
    // An error outranks a requested halt. The request then stays set, and Resumed asks for the
    // pause again once the engine goes on; any other pause satisfies it. A pause that is neither,
    // such as at a debugger statement, is a Statement break.
    const bool error = reason == "exception" || reason == "promiseRejection";
    event.kind = error ? debug::BreakEvent::Kind::Error
                       : m_pauseRequested ? debug::BreakEvent::Kind::Halt : debug::BreakEvent::Kind::Statement;
    if (!error) m_pauseRequested = false;
    if (error) event.message = ThrownText(parsed.value("data", json::object()));
    // The engine lists the innermost frame first, so the front one is where the script stopped.
    // The document may still be null here; DeliverAfterPendingTexts looks it up again.
    if (!m_frames.empty()) {
      event.engineFile = m_frames.front().frame.engineFile;
      event.line = m_frames.front().frame.line;
      event.column = m_frames.front().frame.column;
      const auto it = m_scripts.find(event.engineFile.substr(event.engineFile.find(':') + 1));
      if (it != m_scripts.end()) event.document = it->second.document;
    }
  }
  DeliverAfterPendingTexts(std::move(event));
}

void ChromiumScriptSession::ExceptionThrown(const std::string& params) {
  const json parsed = json::parse(params, nullptr, false);
  const json details = parsed.is_object() ? parsed.value("exceptionDetails", json::object()) : json::object();
  const std::string scriptId = details.value("scriptId", "");
  debug::BreakEvent event{debug::BreakEvent::Kind::CompileError, ThrownText(details.value("exception", json::object())),
                          EngineNameOfScript(scriptId), 0, nullptr};
  {
    std::lock_guard lock(m_mutex);
    // Only a script that failed to parse with no script running (a text that JSON.parse or
    // eval fails to parse is thrown into its caller, which pauses).
    const auto it = m_scripts.find(scriptId);
    const bool running = !details.value("stackTrace", json::object()).value("callFrames", json::array()).empty();
    // An uncaught error from running code is left to Paused, which has its frames; passing it on
    // here too would report it twice.
    if (it == m_scripts.end() || !it->second.failedToParse || running) return;
    PlaceInScript(it->second, details.value("lineNumber", 0), details.value("columnNumber", 0), event.line, event.column);
  }
  DeliverAfterPendingTexts(std::move(event));
}

void ChromiumScriptSession::DeliverAfterPendingTexts(debug::BreakEvent event) {
  std::weak_ptr<ChromiumScriptSession> weak = weak_from_this();
  // For an event without frames the name is empty: find gives npos, adding one wraps to 0, and the
  // id is empty too.
  const std::string scriptId = event.engineFile.substr(event.engineFile.find(':') + 1);
  // The command serves as a marker: its reply follows those of the fetches sent before it. Its
  // content and success are ignored, so a failed reply still delivers the break.
  m_browser->Send("Debugger.getScriptSource", json{{"scriptId", scriptId}}.dump(),
                  [weak, scriptId, event = std::move(event)](DevToolsReply) mutable {
                    const auto self = weak.lock();
                    if (!self) return;
                    {
                      std::lock_guard lock(self->m_mutex);
                      if (const auto it = self->m_scripts.find(scriptId); it != self->m_scripts.end())
                        event.document = it->second.document;
                    }
                    // The lock is released by now, so the listener can call callStack or resume
                    // from inside this call.
                    self->m_listener.breakHappened(self, std::move(event));
                  });
}

bool ChromiumScriptSession::paused() const {
  std::lock_guard lock(m_mutex);
  // False as soon as resume() has been called, even before the engine confirms it.
  return m_paused && !m_resumeSent;
}

// Answers at once from the stored frames, so the time-out is unused. Nullopt means not paused; an
// empty list means paused without frames.
std::optional<std::vector<debug::CallFrame>> ChromiumScriptSession::callStack(std::chrono::milliseconds) {
  std::lock_guard lock(m_mutex);
  if (!m_paused || m_resumeSent) return std::nullopt;
  std::vector<debug::CallFrame> frames;
  for (const Frame& frame : m_frames) frames.push_back(frame.frame);
  return frames;
}

void ChromiumScriptSession::evaluate(std::int32_t level, const std::string& expression,
                                     std::function<void(std::optional<debug::EvalReply>)> done) {
  std::string callFrameId;
  {
    std::lock_guard lock(m_mutex);
    // Negative levels count from -1, so 0 and -1 both mean the innermost frame, and 1 and -2 its
    // caller.
    const std::size_t index = level < 0 ? static_cast<std::size_t>(-level - 1) : static_cast<std::size_t>(level);
    if (m_paused && index < m_frames.size()) callFrameId = m_frames[index].callFrameId;
  }
  // Here done runs on the calling thread before evaluate returns, so the caller must not hold a
  // lock that done needs.
  if (callFrameId.empty()) return done(std::nullopt);
  const json command = {{"callFrameId", callFrameId},
                        {"expression", WideToUtf8(script::fromEngineText(expression))},
                        {"returnByValue", true}};
  m_browser->Send("Debugger.evaluateOnCallFrame", Dump(command), [done = std::move(done)](DevToolsReply reply) {
    if (!reply.ok) return done(std::nullopt);
    const json result = json::parse(reply.result, nullptr, false);
    if (!result.is_object()) return done(std::nullopt);
    debug::EvalReply answer;
    // An expression that throws is still an answer, marked failed and carrying the error's text;
    // nullopt means there was no usable reply.
    answer.failed = result.contains("exceptionDetails");
    const json value = answer.failed ? result["exceptionDetails"].value("exception", json::object())
                                     : result.value("result", json::object());
    answer.value = debug::Dvalue::ofString(script::toEngineText(ThrownText(value)));
    done(answer);
  });
}

void ChromiumScriptSession::abortEvaluation() { m_browser->Send("Runtime.terminateExecution", "{}", [](DevToolsReply) {}); }

void ChromiumScriptSession::resume() {
  {
    std::lock_guard lock(m_mutex);
    if (!m_paused || m_resumeSent) return;
    // Set before sending, so a second call sends nothing. m_paused stays true until Resumed, and
    // requestPause relies on that to hold its command back.
    m_resumeSent = true;
  }
  m_browser->Send("Debugger.resume", "{}", [](DevToolsReply) {});
}

void ChromiumScriptSession::Resumed() {
  bool pauseAgain = false;
  {
    std::lock_guard lock(m_mutex);
    m_paused = false;
    m_frames.clear();
    // The request is read but not cleared; Paused clears it when the halt arrives.
    pauseAgain = m_pauseRequested;
  }
  // A pause asked for while stopped (the engine ignores it then) is asked for now; the script
  // that was to be stopped in may have run meanwhile, so a statement runs to take it.
  if (!pauseAgain) return;
  m_browser->Send("Debugger.pause", "{}", [](DevToolsReply) {});
  // Must follow the pause command, so that this statement is there to be stopped in.
  m_browser->Send("Runtime.evaluate", R"({"expression": "void 0"})", [](DevToolsReply) {});
}

void ChromiumScriptSession::requestPause() {
  {
    std::lock_guard lock(m_mutex);
    // Repeated requests collapse into one until a pause other than an error clears the flag.
    if (m_pauseRequested) return;
    m_pauseRequested = true;
    // Until the engine has gone on, a pause would be lost: Resumed asks for it.
    if (m_paused) return;
  }
  m_browser->Send("Debugger.pause", "{}", [](DevToolsReply) {});
}

std::vector<std::shared_ptr<const script::ScriptDocument>> ChromiumScriptSession::documents() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::shared_ptr<const script::ScriptDocument>> all;
  // Scripts whose text has not come are left out. The order is that of ids as text, so "10" comes
  // before "9".
  for (const auto& [id, script] : m_scripts)
    if (script.document) all.push_back(script.document);
  return all;
}

}  // namespace ombrix::host::chromium
