// What the script engine tells the debugging service, and the one thing it asks of it.
// The service implements this; every call comes on the heap's own thread.
#pragma once

#include <cstdint>
#include <memory>

namespace ombrix::host::debug {
class DebugTransport;
}

namespace ombrix::host::script {

class ScriptHeap;
class ScriptDocument;

class ScriptDebugHooks {
 public:
  virtual ~ScriptDebugHooks() = default;
  // The engine's debugger of a new heap is attached to `transport` and waits for commands.
  virtual void heapCreated(ScriptHeap& heap, std::shared_ptr<debug::DebugTransport> transport) = 0;
  // The heap is about to end; afterwards its transport is closed.
  virtual void heapDestroying(ScriptHeap& heap) = 0;
  virtual void documentAdded(ScriptHeap& heap, std::shared_ptr<const ScriptDocument> document) = 0;
  virtual void windowClosed(ScriptHeap& heap, std::uint64_t windowId) = 0;
  // The document being compiled, or null once compilation is over.
  virtual void compiling(ScriptHeap& heap, std::shared_ptr<const ScriptDocument> document) = 0;
  // After a top-level call failed: whether an attached debugger has already been given the
  // error (so the browser need not report it again). Answers once per error.
  virtual bool takeErrorGivenToDebugger(ScriptHeap& heap) = 0;
};

// The process's debugging service.
ScriptDebugHooks& scriptDebugHooks();

}  // namespace ombrix::host::script
