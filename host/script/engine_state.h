// The engine's private state of a heap (only the engine's own .cpp files include this).
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "duktape.h"
#include "host/debug/debug_transport.h"
#include "host/script/script_document.h"
#include "host/script/script_heap.h"

namespace ombrix::host::script {

struct ScriptHeap::State {
  ScriptHeap* owner = nullptr;
  duk_context* context = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<debug::DebugTransport> transport;
  std::atomic<bool> interruptRequested{false};
  std::atomic<bool> evaluationAbort{false};
  int entryDepth = 0;
  std::uint64_t nextWindowId = 1;
  std::map<std::string, std::weak_ptr<const ScriptDocument>> documents;  // by engine name
  ErrorReporter reporter;

  // A document under a name that no live document of this heap uses.
  std::shared_ptr<const ScriptDocument> addDocument(const DocumentNames& names, std::u16string_view text,
                                                    std::uint64_t windowId);
  std::shared_ptr<const ScriptDocument> findDocument(const std::string& engineName) const;
};

// Counts the host's calls into the engine; the outermost one first lets the debugger take
// the commands that wait for it (a requested pause, say).
class EngineEntry {
 public:
  explicit EngineEntry(ScriptHeap::State& state);
  ~EngineEntry();
  EngineEntry(const EngineEntry&) = delete;
  EngineEntry& operator=(const EngineEntry&) = delete;

 private:
  ScriptHeap::State& m_state;
};

// Stash key of a window's environment, which keeps it alive.
inline std::string windowKey(std::uint64_t id) { return "ombrix.window." + std::to_string(id); }

// The error at the top of the stack, reported through the heap's reporter.
void reportError(ScriptHeap::State& state, duk_context* context, bool syntaxError);

}  // namespace ombrix::host::script
