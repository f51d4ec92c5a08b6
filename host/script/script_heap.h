// One script engine heap, owned by one user-interface thread. Create it, use it and destroy
// it on that thread; only interrupt() and the evaluation abort may be called from others.
// Every heap is known to the process's debugging service from its creation on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/script/script_limits.h"
#include "platform/base/types.h"

namespace ombrix::host::script {

class ScriptWindow;

// An error that no script caught, as the browser reports it.
struct ScriptErrorReport {
  std::u16string message;  // the thrown value's text, e.g. "TypeError: ..."
  std::u16string url;      // address of the document the error points into, when known
  std::int32_t line = 0;   // one-based line in that document, 0 when unknown
  bool syntaxError = false;
  bool givenToDebugger = false;  // an attached debugger has already received it
};

class ScriptHeap {
 public:
  using ErrorReporter = std::function<void(const ScriptErrorReport&)>;

  explicit ScriptHeap(ScriptLimits limits = {});
  ~ScriptHeap();
  ScriptHeap(const ScriptHeap&) = delete;
  ScriptHeap& operator=(const ScriptHeap&) = delete;

  // System id of the owning thread.
  DWORD threadId() const;
  // A new global environment (page or frame window) on this heap.
  std::unique_ptr<ScriptWindow> createWindow();
  // Replaces the default reporter (one line on standard error).
  void setErrorReporter(ErrorReporter reporter);

  // From any thread: the running script stops with an "execution timeout" error.
  void interrupt();
  // From any thread: from now on every script of the heap stops as soon as it runs (the
  // window is closing).
  void stopScripts();
  // From any thread: whether the running script is asked to stop (interrupt, stopScripts).
  bool stopping() const;
  // A script past its running time stops when stop answers true, and runs on for another
  // running time when it answers false; without it the script stops at once. Called on the
  // heap's thread, inside the engine: stop must not call into the engine.
  void setLongScriptQuestion(std::function<bool()> stop);
  // Whether the host is inside a call into the engine (a script runs, or waits in a host call
  // such as a dialog).
  bool running() const;
  // Called on the heap's thread each time the outermost call into the engine has returned.
  void setIdleHandler(std::function<void()> handler);
  // Engine memory in use, in bytes.
  std::size_t memoryInUse() const;
  // While a script calls a method or property of a host object: the id of the window whose
  // code makes the call; 0 otherwise (a call from the host itself).
  std::uint64_t callingWindow() const;
  // From any thread: while set, code that the debugger evaluates in the paused heap stops.
  void setDebuggerEvaluationAbort(bool abort);

  struct State;
  State& state() { return *m_state; }

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace ombrix::host::script
