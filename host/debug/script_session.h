// What the debugging service needs of one script thread, whatever engine runs it: its
// state, the frames and evaluations of a break, resuming, requested pauses and its documents.
// The built-in engine's heaps are followed by HeapSession; other hosts bring their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/debug/debug_protocol.h"
#include "host/script/script_document.h"
#include "platform/base/types.h"

namespace ombrix::host::debug {

struct CallFrame {
  std::string engineFile;  // the name the document was compiled under
  std::string function;
  std::uint32_t line = 0;  // one-based
  std::uint32_t pc = 0;
  std::uint32_t column = 0;  // zero-based, in the frame's line; 0 when the engine gives none
};

struct EvalReply {
  bool failed = false;  // the engine's flag: the evaluation threw
  Dvalue value;
};

struct BreakEvent {
  enum class Kind { Error, CompileError, Halt, Statement };
  Kind kind = Kind::Statement;
  std::u16string message;  // Error, CompileError: the thrown value's text
  std::string engineFile;  // where the engine says the error was thrown
  std::uint32_t line = 0;  // one-based, 0 when unknown
  std::shared_ptr<const script::ScriptDocument> document;  // that document, when known
  std::uint32_t column = 0;  // zero-based, in that line
};

class ScriptSession {
 public:
  virtual ~ScriptSession() = default;

  // The user-interface thread whose scripts the session follows.
  virtual DWORD threadId() const = 0;
  virtual bool paused() const = 0;
  // The frames of the paused thread, innermost first; nothing when not paused or on failure.
  virtual std::optional<std::vector<CallFrame>> callStack(std::chrono::milliseconds timeout) = 0;
  // Evaluates engine text in the frame at `level` (-1 innermost) of the paused thread.
  virtual void evaluate(std::int32_t level, const std::string& expression,
                        std::function<void(std::optional<EvalReply>)> done) = 0;
  // Stops the evaluation that runs in the paused thread (it fails).
  virtual void abortEvaluation() = 0;
  // Lets a paused thread go on.
  virtual void resume() = 0;
  // Asks the thread to pause when it next runs script.
  virtual void requestPause() = 0;
  virtual std::vector<std::shared_ptr<const script::ScriptDocument>> documents() const = 0;
  // A connected debugger was given an error of this thread.
  virtual void markErrorGivenToDebugger() = 0;
};

// Receives what the sessions report; the reader thread calls it, so it must not block.
class SessionListener {
 public:
  virtual ~SessionListener() = default;
  virtual void breakHappened(const std::shared_ptr<ScriptSession>& session, BreakEvent event) = 0;
};

}  // namespace ombrix::host::debug
