/*
 * Runs one Duktape heap: its setup and end, its windows and documents, its error reports and the
 * checks that stop a script. The engine gets the State as user data, from which the allocation,
 * debugger and time-out callbacks find their heap. EngineEntry brackets the host's calls into the
 * engine; the outermost one resets what the time-out check reads while script runs. Stopping works
 * through flags, so a script ends at the engine's next check and not at once.
 */
#include "host/script/script_heap.h"

#include <cstdio>
#include <cstdlib>

#include "host/script/engine_state.h"
#include "host/script/engine_text.h"
#include "host/script/script_debug_hooks.h"
#include "host/script/script_window.h"
#include "platform/base/thread.h"

extern "C" int ombrix_duk_exec_timeout_check(void* heap_udata) {
  auto* state = static_cast<ombrix::host::script::ScriptHeap::State*>(heap_udata);
  if (state == nullptr) return 0;
  // Relaxed loads are enough, as each flag is read for itself and guards no other data.
  if (state->interruptRequested.load(std::memory_order_relaxed) || state->stopped.load(std::memory_order_relaxed))
    return 1;
  if (state->runningTimedOut) return 1;
  const auto wall = std::chrono::steady_clock::now();
  if (wall < state->nextRunningLook) return 0;
  state->nextRunningLook = wall + state->kRunningLookInterval;
  using Clock = ombrix::host::script::RunningClock::Clock;
  if (!state->runningClock.expired(Clock::now())) return 0;
  // True means stop. With no question set, an expired clock stops the script straight away.
  if (state->longScriptQuestion && !state->longScriptQuestion()) {
    state->runningClock.restart(Clock::now());  // asked again after another running time
    return 0;
  }
  state->runningTimedOut = true;
  return 1;
}

// A flag of its own lets the debugger's evaluation be ended without stopping the paused script.
extern "C" int ombrix_duk_debugger_eval_abort_check(void* heap_udata) {
  auto* state = static_cast<ombrix::host::script::ScriptHeap::State*>(heap_udata);
  return state != nullptr && state->evaluationAbort.load(std::memory_order_relaxed) ? 1 : 0;
}

namespace ombrix::host::script {
namespace {

// The engine requires that its fatal handler does not return, hence the abort.
void fatalError(void*, const char* message) {
  std::fprintf(stderr, "ombrix: script engine failure: %s\n", message ? message : "");
  std::abort();
}

ScriptHeap::State& stateOf(void* udata) { return *static_cast<ScriptHeap::State*>(udata); }

void* allocate(void* udata, duk_size_t size) { return stateOf(udata).allocator->allocate(size); }
void* reallocate(void* udata, void* block, duk_size_t size) {
  return stateOf(udata).allocator->reallocate(block, size);
}
void release(void* udata, void* block) { stateOf(udata).allocator->release(block); }

duk_size_t transportRead(void* udata, char* buffer, duk_size_t length) {
  return stateOf(udata).transport->engineRead(buffer, length);
}
duk_size_t transportWrite(void* udata, const char* buffer, duk_size_t length) {
  return stateOf(udata).transport->engineWrite(buffer, length);
}
duk_size_t transportPeek(void* udata) { return stateOf(udata).transport->enginePeek(); }

void defaultReporter(const ScriptErrorReport& report) {
  const std::string url = toEngineText(report.url);
  std::fprintf(stderr, "ombrix: script error: %s (%s:%d)\n", toEngineText(report.message).c_str(), url.c_str(),
               report.line);
}

}  // namespace

std::shared_ptr<const ScriptDocument> ScriptHeap::State::addDocument(const DocumentNames& names,
                                                                     std::u16string_view text,
                                                                     std::uint64_t windowId) {
  const std::string base = toEngineText(names.url.empty() ? names.title : names.url);
  std::string name = base;
  if (findDocument(name)) {
    // A second live "page" becomes "page #2" and the next "page #3". The loop also steps over a
    // numbered name that another document already bears.
    unsigned& next = nextNameNumber.try_emplace(base, 2u).first->second;
    do name = base + " #" + std::to_string(next++);
    while (findDocument(name));
  }
  auto document = std::make_shared<const ScriptDocument>(names, std::u16string(text), name, windowId);
  // The map holds weak references, so it keeps no document alive; an expired entry under this name
  // is replaced. The hooks are told afterwards, when findDocument can already find it.
  documents[name] = document;
  scriptDebugHooks().documentAdded(*owner, document);
  return document;
}

std::shared_ptr<const ScriptDocument> ScriptHeap::State::findDocument(const std::string& engineName) const {
  const auto it = documents.find(engineName);
  return it == documents.end() ? nullptr : it->second.lock();
}

EngineEntry::EngineEntry(ScriptHeap::State& state) : m_state(state) {
  // Nested entries, where script calls the host and that calls script again, share one running
  // time and leave a pending interrupt in place. The stopped flag is not reset here.
  if (m_state.entryDepth++ == 0) {
    m_state.interruptRequested = false;
    m_state.runningClock.restart(RunningClock::Clock::now());
    m_state.runningTimedOut = false;
    duk_debugger_cooperate(m_state.context);
  }
}

EngineEntry::~EngineEntry() {
  // The depth is already 0 when the handler runs, so running() answers false inside it.
  if (--m_state.entryDepth == 0 && m_state.idleHandler) m_state.idleHandler();
}

void reportError(ScriptHeap::State& state, duk_context* context, bool syntaxError) {
  ScriptErrorReport report;
  report.syntaxError = syntaxError;
  // Converting to text replaces the value in place; the copy leaves the error whole for the reads
  // below and for the caller.
  duk_dup_top(context);
  report.message = fromEngineText(duk_safe_to_string(context, -1));
  duk_pop(context);
  if (duk_is_error(context, -1)) {
    duk_get_prop_string(context, -1, "fileName");
    const std::string file = duk_is_string(context, -1) ? duk_get_string(context, -1) : "";
    duk_pop(context);
    duk_get_prop_string(context, -1, "lineNumber");
    report.line = duk_is_number(context, -1) ? static_cast<std::int32_t>(duk_get_int(context, -1)) : 0;
    duk_pop(context);
    // The error's file name is the engine name, which may end in " #2"; the document gives the
    // real address. If the document is gone, the engine name is reported as it is.
    const auto document = state.findDocument(file);
    report.url = document ? document->names().url : fromEngineText(file);
  }
  // Asked even when no reporter is set: the answer is given once per error, and one left behind
  // could be taken for the next error's.
  report.givenToDebugger = scriptDebugHooks().takeErrorGivenToDebugger(*state.owner);
  if (state.reporter) state.reporter(report);
}

ScriptHeap::ScriptHeap(ScriptLimits limits) : m_state(std::make_unique<State>()) {
  m_state->owner = this;
  m_state->threadId = GetCurrentThreadId();
  m_state->reporter = defaultReporter;
  m_state->runningClock = RunningClock(limits.runningTime);
  // The allocator must exist before duk_create_heap, which already allocates through the
  // callbacks, and the transport before the debugger is attached to it.
  m_state->allocator = std::make_unique<CountedAllocator>(limits.heapBytes);
  m_state->context = duk_create_heap(allocate, reallocate, release, m_state.get(), fatalError);
  if (m_state->context == nullptr) fatalError(nullptr, "cannot create a heap");
  m_state->transport = std::make_shared<debug::DebugTransport>();
  duk_debugger_attach(m_state->context, transportRead, transportWrite, transportPeek, nullptr, nullptr, nullptr,
                      nullptr, m_state.get());
  scriptDebugHooks().heapCreated(*this, m_state->transport);
}

ScriptHeap::~ScriptHeap() {
  // The service hears of the end while the transport is still open and the heap still whole.
  scriptDebugHooks().heapDestroying(*this);
  m_state->transport->close();
  m_state->lifetime.reset();  // wrappers that COM still holds stop touching the heap
  duk_debugger_detach(m_state->context);
  // This runs the remaining finalizers and frees blocks through the allocator. Both need m_state,
  // which as a member outlives this body.
  duk_destroy_heap(m_state->context);
}

DWORD ScriptHeap::threadId() const { return m_state->threadId; }

std::unique_ptr<ScriptWindow> ScriptHeap::createWindow() {
  duk_context* context = m_state->context;
  // Ids start at 1, since 0 stands for no window, and are not used again.
  const std::uint64_t id = m_state->nextWindowId++;
  duk_push_heap_stash(context);
  // The new thread has its own global object but shares the heap, so objects can pass between
  // windows. Without the stash entry it could be collected once popped.
  duk_push_thread_new_globalenv(context);
  duk_context* windowContext = duk_get_context(context, -1);
  duk_put_prop_string(context, -2, windowKey(id).c_str());
  duk_pop(context);
  return std::make_unique<ScriptWindow>(*this, id, windowContext);
}

void ScriptHeap::setErrorReporter(ErrorReporter reporter) { m_state->reporter = std::move(reporter); }

// Lasts only until the next outermost entry clears it, whereas stopScripts holds for the rest of
// the heap's life.
void ScriptHeap::interrupt() { m_state->interruptRequested = true; }

void ScriptHeap::stopScripts() { m_state->stopped = true; }

bool ScriptHeap::stopping() const { return m_state->stopped || m_state->interruptRequested; }

void ScriptHeap::setLongScriptQuestion(std::function<bool()> stop) { m_state->longScriptQuestion = std::move(stop); }

bool ScriptHeap::running() const { return m_state->entryDepth > 0; }

void ScriptHeap::setIdleHandler(std::function<void()> handler) { m_state->idleHandler = std::move(handler); }

std::size_t ScriptHeap::memoryInUse() const { return m_state->allocator->used(); }

std::uint64_t ScriptHeap::callingWindow() const { return m_state->callingWindow; }

void ScriptHeap::setDebuggerEvaluationAbort(bool abort) { m_state->evaluationAbort = abort; }

}  // namespace ombrix::host::script
