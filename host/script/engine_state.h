// The engine's private state of a heap (only the engine's and the page bindings' .cpp files
// include this).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "duktape.h"
#include "host/debug/debug_transport.h"
#include "host/script/counted_allocator.h"
#include "host/script/script_document.h"
#include "host/script/script_heap.h"
#include "platform/com/dispatch.h"

namespace ombrix::host::script {

struct ScriptHeap::State {
  ScriptHeap* owner = nullptr;
  duk_context* context = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<debug::DebugTransport> transport;
  std::atomic<bool> interruptRequested{false};
  std::atomic<bool> evaluationAbort{false};
  std::atomic<bool> stopped{false};  // every script stops, until the heap goes
  int entryDepth = 0;
  RunningClock runningClock{ScriptLimits{}.runningTime};
  // Reading the thread's processor time is a system call, and with a debugger attached the
  // interrupt check comes every few instructions: the clock is read once per look interval.
  static constexpr std::chrono::milliseconds kRunningLookInterval{5};
  std::chrono::steady_clock::time_point nextRunningLook{};
  // Once a script is past its time, every check says so until the engine has been left: the
  // engine throws at each check, so that no catch of the script can go on running.
  bool runningTimedOut = false;
  std::function<bool()> longScriptQuestion;  // see ScriptHeap::setLongScriptQuestion
  std::unique_ptr<CountedAllocator> allocator;
  std::function<void()> idleHandler;
  // The window of each environment's context, and the window whose script is calling a host
  // object now (0 when none is).
  std::map<void*, std::uint64_t> windowOfContext;
  std::uint64_t callingWindow = 0;
  std::uint64_t nextWindowId = 1;
  std::map<std::string, std::weak_ptr<const ScriptDocument>> documents;  // by engine name
  // The next number to try after a name whose plain form is taken ("page #n"), so that a page
  // evaluated again and again finds a free name at once instead of trying every number used.
  std::map<std::string, unsigned> nextNameNumber;
  ErrorReporter reporter;
  // Host functions that scripts call, by the index the engine's function keeps.
  std::vector<std::function<HRESULT(std::span<const VARIANT>, VARIANT*)>> nativeFunctions;
  // Script objects handed to COM (IDispatch wrappers) and COM objects shown to scripts
  // (by the script object's heap pointer: a proxy, or a window's global object), so that
  // each crosses back as itself.
  std::set<IDispatch*> scriptObjects;
  std::map<void*, IDispatch*> comObjects;
  // The window (environment id) that each window's COM object stands for: scripts reach a
  // window through one proxy, made once and kept while the window lives, so that frames[0]
  // and an iframe's contentWindow are one object however often they are read.
  std::map<IDispatch*, std::uint64_t> windowOfComObject;
  std::uint64_t nextReference = 1;
  // The page object model's nodes (host/page) cross into COM as the document's COM objects
  // (nodeToCom answers a referenced object, or null for other values) and come back as
  // themselves (comToNode pushes the node's object and answers true).
  IDispatch* (*nodeToCom)(duk_context* context, duk_idx_t index) = nullptr;
  bool (*comToNode)(duk_context* context, IDispatch* object) = nullptr;
  // Expires with the heap; what outlives it (a wrapper that COM still holds) checks it.
  std::shared_ptr<int> lifetime = std::make_shared<int>(0);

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
// Stash key of the proxy through which scripts reach a window's COM object.
inline std::string windowProxyKey(std::uint64_t id) { return windowKey(id) + ".proxy"; }

// The error at the top of the stack, reported through the heap's reporter.
void reportError(ScriptHeap::State& state, duk_context* context, bool syntaxError);

}  // namespace ombrix::host::script
