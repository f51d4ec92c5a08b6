/*
 * Presents the script heaps of this process to a debugger. DebugService reports heaps, documents
 * and breaks to DebugApplication, which keeps one ApplicationThread per heap; that thread files
 * the heap's DebugDocuments by engine name. A break becomes an onHandleBreakPoint call on the
 * service pool, and the debugger's answer returns through ResumeFromBreakPoint to the session.
 * Lists are copied under a mutex and used after it is released, so that sessions and event sinks
 * can call back in. A session must be announced before its documents and breaks, or these are
 * dropped.
 */
#include "host/debug/debug_application.h"

#include "host/debug/callback_pool.h"
#include "host/debug/com_enumerator.h"
#include "host/debug/debug_stack_frame.h"
#include "host/debug/machine_debug_manager.h"
#include "host/debug/script_error.h"
#include "host/script/host_com_module.h"
#include "host/settle/settle_signal.h"
#include "platform/base/thread.h"

namespace ombrix::host::debug {
namespace {

using ombrix::com::ComObject;
using ombrix::com::ComPtr;

// Only a paused heap is asked, and it answers; a deep stack under a loaded machine (or a
// sanitizer) takes seconds to read out.
constexpr auto kCallStackWait = std::chrono::seconds(30);

// The caller owns the new BSTR and frees it with SysFreeString. A null from SysAllocStringLen
// means that the allocation failed, hence E_OUTOFMEMORY.
HRESULT giveText(std::u16string_view text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The result holds a counted reference. Methods that return the object through a raw out-parameter
// pass that reference on with Detach.
template <class T, class... Args>
ComPtr<ComObject<T>> make(Args&&... args) {
  ComPtr<ComObject<T>> created;
  ComObject<T>::Create(hostComModule(), &created, std::forward<Args>(args)...);
  return created;
}

// Frames travel in descriptors, each with a reference on its frame.
class FrameEnumerator : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IEnumDebugStackFrames {
 public:
  using Interfaces = ombrix::com::InterfaceList<IEnumDebugStackFrames>;
  FrameEnumerator(std::vector<ComPtr<IDebugStackFrame>> items, std::size_t position)
      : m_items(std::move(items)), m_position(position) {}
  // Copies up to count frames from the current position and moves past them. With 3 frames,
  // position 1 and count 5 it gives 2 frames and S_FALSE, which tells the caller that the list has
  // ended. fetched may be null only when count is at most 1, since the return code alone then says
  // how many frames came.
  HRESULT Next(ULONG count, DebugStackFrameDescriptor* out, ULONG* fetched) override {
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    std::lock_guard lock(m_mutex);
    ULONG given = 0;
    for (; given < count && m_position < m_items.size(); ++given) {
      // Cleared first, so that the fields not set below reach the caller as zero.
      out[given] = DebugStackFrameDescriptor{};
      m_items[m_position].CopyTo(&out[given].pdsf);
      // Marks the last frame of the whole list, not of this batch: with 3 frames only the one at
      // position 2 gets it.
      out[given].fFinal = m_position + 1 == m_items.size();
      ++m_position;
    }
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  // Stops at the end instead of running past it. With 2 frames left, a count of 5 moves by 2 and
  // returns S_FALSE.
  HRESULT Skip(ULONG count) override {
    std::lock_guard lock(m_mutex);
    const std::size_t left = m_items.size() - m_position;
    m_position += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    std::lock_guard lock(m_mutex);
    m_position = 0;
    return S_OK;
  }
  // The copy gets its own list of references and its own position, so the two enumerators advance
  // independently from here on.
  HRESULT Clone(IEnumDebugStackFrames** copy) override {
    if (copy == nullptr) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *copy = make<FrameEnumerator>(m_items, m_position).Detach();
    return S_OK;
  }

 private:
  // Guards m_position; m_items keeps its contents from construction on.
  std::mutex m_mutex;
  std::vector<ComPtr<IDebugStackFrame>> m_items;
  // Index of the next frame to give, from 0 up to m_items.size(), where nothing is left.
  std::size_t m_position;
};

// The text is plain ASCII, so widening it char by char is enough: id 42 gives "Script thread 42".
std::u16string threadName(DWORD id) {
  const std::string text = "Script thread " + std::to_string(id);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

// --- ApplicationThread ---

ApplicationThread::ApplicationThread(std::shared_ptr<ScriptSession> session, IRemoteDebugApplication* application,
                                     IDebugApplicationNode* root)
    : m_session(std::move(session)), m_application(application), m_root(root) {}

// The node gets this thread as its parent, while the map keeps the node: the two refer to each
// other until removeWindow or detach cuts the link. A second document with the same engine name
// takes the place of the first in the map.
void ApplicationThread::addDocument(const std::shared_ptr<const script::ScriptDocument>& document) {
  auto node = DebugDocument::create(document, this);
  std::lock_guard lock(m_mutex);
  m_documents[document->engineName()] = std::move(node);
}

// Each node loses its parent before it leaves the map, because a debugger may still hold it; its
// GetParent then fails instead of leading back here.
void ApplicationThread::removeWindow(std::uint64_t windowId) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_documents, [&](auto& entry) {
    if (entry.second->document().windowId() != windowId) return false;
    entry.second->detachFromParent();
    return true;
  });
}

// The returned reference keeps the node usable after the lock is released, even if its window
// closes meanwhile.
ComPtr<ComObject<DebugDocument>> ApplicationThread::document(const std::string& engineName) {
  std::lock_guard lock(m_mutex);
  const auto it = m_documents.find(engineName);
  return it == m_documents.end() ? nullptr : it->second;
}

// Cuts the links in both directions. Afterwards GetApplication returns E_UNEXPECTED, GetParent
// returns E_FAIL and EnumChildren has no documents to list, while m_session stays, so a debugger
// that still holds the thread can ask for its state.
void ApplicationThread::detach() {
  std::lock_guard lock(m_mutex);
  for (auto& entry : m_documents) entry.second->detachFromParent();
  m_documents.clear();
  m_application.Reset();
  m_root.Reset();
}

HRESULT ApplicationThread::GetSystemThreadId(DWORD* threadId) {
  if (threadId == nullptr) return E_POINTER;
  *threadId = m_session->threadId();
  return S_OK;
}

HRESULT ApplicationThread::GetApplication(IRemoteDebugApplication** application) {
  if (application == nullptr) return E_POINTER;
  std::lock_guard lock(m_mutex);
  m_application.CopyTo(application);
  return *application ? S_OK : E_UNEXPECTED;
}

// Reads the call stack of a paused heap and gives it out as a fixed list. m_mutex is not held
// during the wait, which can last as long as kCallStackWait, so documents can be added and looked
// up meanwhile; document() takes the lock itself for each frame.
HRESULT ApplicationThread::EnumStackFrames(IEnumDebugStackFrames** frames) {
  if (frames == nullptr) return E_POINTER;
  *frames = nullptr;
  const auto callStack = m_session->callStack(kCallStackWait);
  if (!callStack) return E_UNEXPECTED;  // the thread is not stopped
  std::vector<ComPtr<IDebugStackFrame>> items;
  // Frames are numbered downwards in the order the session gives them: -1, -2, -3 and so on.
  std::int32_t level = -1;
  for (const auto& frame : *callStack) {
    ComPtr<IDebugCodeContext> code;
    if (auto doc = document(frame.engineFile); doc && frame.line > 0) {
      code = make<CodeContext>(doc->contextOfLine(frame.line - 1, frame.column));
    }
    items.push_back(make<StackFrame>(m_session, frame, level--, code));
  }
  *frames = make<FrameEnumerator>(std::move(items), std::size_t{0}).Detach();
  return S_OK;
}

// The state is optional and is written first; the result reports only on the description, so a
// null description gives E_POINTER even when the state was filled.
HRESULT ApplicationThread::GetDescription(BSTR* description, BSTR* state) {
  if (state != nullptr) giveText(m_session->paused() ? u"Stopped" : u"Running", state);
  return giveText(threadName(m_session->threadId()), description);
}

HRESULT ApplicationThread::SetNextStatement(IDebugStackFrame*, IDebugCodeContext*) { return E_NOTIMPL; }

// Derived from the session at each call, as is GetSuspendCount, so there is no separate counter to
// keep in step: paused gives SUSPENDED and a count of 1, running gives RUNNING and 0.
HRESULT ApplicationThread::GetState(DWORD* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_session->paused() ? THREAD_STATE_SUSPENDED : THREAD_STATE_RUNNING;
  return S_OK;
}

HRESULT ApplicationThread::Suspend(DWORD*) { return E_NOTIMPL; }
HRESULT ApplicationThread::Resume(DWORD*) { return E_NOTIMPL; }
HRESULT ApplicationThread::GetSuspendCount(DWORD* count) {
  if (count == nullptr) return E_POINTER;
  *count = m_session->paused() ? 1 : 0;
  return S_OK;
}

HRESULT ApplicationThread::GetName(DOCUMENTNAMETYPE, BSTR* name) { return giveText(threadName(m_session->threadId()), name); }
// Clears the output even though the call is not implemented, so the caller is not left with an
// uninitialised value.
HRESULT ApplicationThread::GetDocumentClassId(CLSID* classId) {
  if (classId != nullptr) *classId = CLSID{};
  return E_NOTIMPL;
}
HRESULT ApplicationThread::GetDocument(IDebugDocument** document) {
  if (document != nullptr) *document = nullptr;
  return E_NOTIMPL;
}

// Copies the references under the lock and builds the enumerator outside it. The caller walks a
// snapshot, which later document changes do not touch.
HRESULT ApplicationThread::EnumChildren(IEnumDebugApplicationNodes** children) {
  std::vector<ComPtr<IDebugApplicationNode>> nodes;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_documents) nodes.emplace_back(static_cast<IDebugApplicationNode*>(entry.second.Get()));
  }
  return ComEnumerator<IEnumDebugApplicationNodes, IDebugApplicationNode>::create(std::move(nodes), children);
}

HRESULT ApplicationThread::GetParent(IDebugApplicationNode** parent) {
  if (parent == nullptr) return E_POINTER;
  std::lock_guard lock(m_mutex);
  m_root.CopyTo(parent);
  return *parent ? S_OK : E_FAIL;
}

HRESULT ApplicationThread::SetDocumentProvider(IDebugDocumentProvider*) { return E_NOTIMPL; }
HRESULT ApplicationThread::Close() { return E_NOTIMPL; }
HRESULT ApplicationThread::Attach(IDebugApplicationNode*) { return E_NOTIMPL; }
HRESULT ApplicationThread::Detach() { return E_NOTIMPL; }

// --- RootNode ---

RootNode::RootNode(DebugApplication& application) : m_application(application) {}

// FindConnectionPoint hands out counted references, so the connection point can outlive this node
// and has to be told that its container is going. m_events is null if FinalConstruct failed.
RootNode::~RootNode() {
  if (m_events) m_events->detachContainer();
}

// Done here and not in the constructor because a failure can be returned as an HRESULT.
HRESULT RootNode::FinalConstruct() {
  m_events = EventConnectionPoint<IDebugApplicationNodeEvents>::create(this);
  return m_events ? S_OK : E_OUTOFMEMORY;
}

// The child is captured as a bare pointer, so the caller must keep it alive while the sinks run.
// The pool tasks in sessionAdded and sessionRemoved do so by holding the thread.
void RootNode::fireAddChild(IDebugApplicationNode* child) {
  m_events->fire([child](IDebugApplicationNodeEvents* sink) { sink->onAddChild(child); });
}

void RootNode::fireRemoveChild(IDebugApplicationNode* child) {
  m_events->fire([child](IDebugApplicationNodeEvents* sink) { sink->onRemoveChild(child); });
}

HRESULT RootNode::GetName(DOCUMENTNAMETYPE, BSTR* name) { return giveText(u"Ombrix", name); }
HRESULT RootNode::GetDocumentClassId(CLSID* classId) {
  if (classId != nullptr) *classId = CLSID{};
  return E_NOTIMPL;
}
HRESULT RootNode::GetDocument(IDebugDocument** document) {
  if (document != nullptr) *document = nullptr;
  return E_NOTIMPL;
}
// threadNodes takes the application's mutex, which is not recursive, so this must not be called
// with that mutex held.
HRESULT RootNode::EnumChildren(IEnumDebugApplicationNodes** children) {
  return ComEnumerator<IEnumDebugApplicationNodes, IDebugApplicationNode>::create(m_application.threadNodes(), children);
}
HRESULT RootNode::GetParent(IDebugApplicationNode** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return E_FAIL;  // the root has none
}
HRESULT RootNode::SetDocumentProvider(IDebugDocumentProvider*) { return E_NOTIMPL; }
HRESULT RootNode::Close() { return E_NOTIMPL; }
HRESULT RootNode::Attach(IDebugApplicationNode*) { return E_NOTIMPL; }
HRESULT RootNode::Detach() { return E_NOTIMPL; }
HRESULT RootNode::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points != nullptr) *points = nullptr;
  return E_NOTIMPL;
}
// Serves a single event interface; another iid gets a null point and CONNECT_E_NOCONNECTION. The
// caller receives its own reference.
HRESULT RootNode::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  if (!IsEqualIID(iid, IID_IDebugApplicationNodeEvents)) return CONNECT_E_NOCONNECTION;
  *point = m_events.Get();
  (*point)->AddRef();
  return S_OK;
}

// --- DebugApplication ---

DebugApplication& DebugApplication::instance() {
  // The root needs a reference to the application, so the application is created first. m_root is
  // in place before setSink can lead to sessionAdded, which reads it without a check.
  static ComPtr<ComObject<DebugApplication>> application = [] {
    auto created = make<DebugApplication>();
    created->m_root = make<RootNode>(*created);
    return created;
  }();
  // Announcing the heaps that exist already may call back here: the object is complete by then.
  static std::once_flag announced;
  std::call_once(announced, [] { DebugService::instance().setSink(application.Get()); });
  return *application;
}

bool DebugApplication::hasThreads() {
  std::lock_guard lock(m_mutex);
  return !m_threads.empty();
}

std::vector<ComPtr<IDebugApplicationNode>> DebugApplication::threadNodes() {
  std::lock_guard lock(m_mutex);
  std::vector<ComPtr<IDebugApplicationNode>> nodes;
  for (const auto& thread : m_threads) nodes.emplace_back(static_cast<IDebugApplicationNode*>(thread.Get()));
  return nodes;
}

// Sessions are matched by the object they point to. Null means that the session was not announced
// or has already been removed.
ComPtr<ComObject<ApplicationThread>> DebugApplication::threadOf(const std::shared_ptr<ScriptSession>& session) {
  std::lock_guard lock(m_mutex);
  for (const auto& thread : m_threads) {
    if (thread->session() == session) return thread;
  }
  return nullptr;
}

// The pointer comes from the debugger, so it is matched by object identity: one COM object can
// have a different address for each of its interfaces.
ComPtr<ComObject<ApplicationThread>> DebugApplication::threadOf(IRemoteDebugApplicationThread* wanted) {
  std::lock_guard lock(m_mutex);
  for (const auto& thread : m_threads) {
    if (ombrix::com::IsSameObject(static_cast<IRemoteDebugApplicationThread*>(thread.Get()), wanted)) return thread;
  }
  return nullptr;
}

// Both actions are ignored, so every kind of resume lets the heap run on. A thread that has
// already been removed gives E_INVALIDARG.
HRESULT DebugApplication::ResumeFromBreakPoint(IRemoteDebugApplicationThread* thread, BREAKRESUMEACTION,
                                               ERRORRESUMEACTION) {
  const auto known = threadOf(thread);
  if (!known) return E_INVALIDARG;
  known->session()->resume();
  return S_OK;
}

// Asks every heap to pause and returns without waiting for them to stop. The lock is released
// first, because the breaks come back through takeBreak, which needs it.
HRESULT DebugApplication::CauseBreak() {
  std::vector<std::shared_ptr<ScriptSession>> sessions;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& thread : m_threads) sessions.push_back(thread->session());
  }
  for (const auto& session : sessions) session->requestPause();
  return S_OK;
}

HRESULT DebugApplication::ConnectDebugger(IApplicationDebugger* debugger) {
  if (debugger == nullptr) return E_POINTER;
  std::lock_guard lock(m_mutex);
  if (m_debugger) return E_FAIL;  // one debugger at a time
  m_debugger = ComPtr<IApplicationDebugger>(debugger);
  // Comes after m_debugger is set, so that whoever reacts to the signal finds the debugger
  // connected.
  SettleSignal::Process().Notify();
  return S_OK;
}

// The debugger is dropped before the sessions are resumed: a heap that breaks again right away
// then finds none in takeBreak and is not handed over a second time.
HRESULT DebugApplication::DisconnectDebugger() {
  std::vector<std::shared_ptr<ScriptSession>> sessions;
  {
    std::lock_guard lock(m_mutex);
    if (!m_debugger) return E_FAIL;
    m_debugger.Reset();
    for (const auto& thread : m_threads) sessions.push_back(thread->session());
  }
  // Nobody is left to resume a thread that the debugger held.
  for (const auto& session : sessions) session->resume();
  return S_OK;
}

HRESULT DebugApplication::GetDebugger(IApplicationDebugger** debugger) {
  if (debugger == nullptr) return E_POINTER;
  std::lock_guard lock(m_mutex);
  m_debugger.CopyTo(debugger);
  return *debugger ? S_OK : E_FAIL;
}

HRESULT DebugApplication::CreateInstanceAtApplication(REFCLSID, IUnknown*, DWORD, REFIID, IUnknown** object) {
  if (object != nullptr) *object = nullptr;
  return E_NOTIMPL;
}

// Being reached is the whole answer.
HRESULT DebugApplication::QueryAlive() { return S_OK; }

HRESULT DebugApplication::EnumThreads(IEnumRemoteDebugApplicationThreads** threads) {
  std::vector<ComPtr<IRemoteDebugApplicationThread>> items;
  {
    std::lock_guard lock(m_mutex);
    for (const auto& thread : m_threads) items.emplace_back(static_cast<IRemoteDebugApplicationThread*>(thread.Get()));
  }
  return ComEnumerator<IEnumRemoteDebugApplicationThreads, IRemoteDebugApplicationThread>::create(std::move(items), threads);
}

HRESULT DebugApplication::GetName(BSTR* name) { return giveText(u"Ombrix", name); }

// No null check is needed, because instance() sets m_root before it gives the application out.
HRESULT DebugApplication::GetRootNode(IDebugApplicationNode** node) {
  if (node == nullptr) return E_POINTER;
  *node = static_cast<IDebugApplicationNode*>(m_root.Get());
  (*node)->AddRef();
  return S_OK;
}

HRESULT DebugApplication::EnumGlobalExpressionContexts(IEnumDebugExpressionContexts** contexts) {
  if (contexts != nullptr) *contexts = nullptr;
  return E_NOTIMPL;
}

HRESULT DebugApplication::GetHostPid(DWORD* processId) {
  if (processId == nullptr) return E_POINTER;
  *processId = GetCurrentProcessId();
  return S_OK;
}

HRESULT DebugApplication::GetHostMachineName(BSTR* name) { return giveText(u"localhost", name); }
HRESULT DebugApplication::SetLocale(DWORD) { return S_OK; }

// Files a thread object for the new heap and announces it. The thread is in the list before the
// event goes out, so a debugger that reacts by listing the threads finds it.
void DebugApplication::sessionAdded(const std::shared_ptr<ScriptSession>& session) {
  auto thread = make<ApplicationThread>(session, static_cast<IRemoteDebugApplication*>(this),
                                        static_cast<IDebugApplicationNode*>(m_root.Get()));
  bool first = false;
  {
    std::lock_guard lock(m_mutex);
    // Read under the same lock as the insertion, so that just one caller sees the step from no
    // threads to one. With two heaps, the first gets true and the second false.
    first = m_threads.empty();
    m_threads.push_back(thread);
  }
  auto root = m_root;
  // The task holds references to both objects, since the heap may be gone before the task runs.
  // Sinks run without m_mutex and may call EnumChildren or EnumThreads.
  serviceCallbackPool().submit([root, thread] { root->fireAddChild(thread.Get()); });
  if (first) MachineDebugManager::instance().processApplicationChanged(this, true);
}

// Mirror of sessionAdded; an unknown session is ignored. The thread leaves the list and drops its
// links before the event is posted, so sinks receive an object that no longer has a parent. The
// machine debug manager hears of it only when the last thread goes.
void DebugApplication::sessionRemoved(const std::shared_ptr<ScriptSession>& session) {
  ComPtr<ComObject<ApplicationThread>> thread;
  bool last = false;
  {
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_threads.begin(), m_threads.end(), [&](auto& t) { return t->session() == session; });
    if (it == m_threads.end()) return;
    thread = *it;
    m_threads.erase(it);
    last = m_threads.empty();
  }
  thread->detach();
  auto root = m_root;
  serviceCallbackPool().submit([root, thread] { root->fireRemoveChild(thread.Get()); });
  if (last) MachineDebugManager::instance().processApplicationChanged(this, false);
}

void DebugApplication::documentAdded(const std::shared_ptr<ScriptSession>& session,
                                     const std::shared_ptr<const script::ScriptDocument>& document) {
  if (auto thread = threadOf(session)) thread->addDocument(document);
}

void DebugApplication::windowClosed(const std::shared_ptr<ScriptSession>& session, std::uint64_t windowId) {
  if (auto thread = threadOf(session)) thread->removeWindow(windowId);
}

// Offers a break to the debugger. True means that onHandleBreakPoint has been queued and that a
// resume is expected from ResumeFromBreakPoint or DisconnectDebugger; false means that nobody will
// resume the heap, so it must not wait.
bool DebugApplication::takeBreak(const std::shared_ptr<ScriptSession>& session, const BreakEvent& event) {
  ComPtr<IApplicationDebugger> debugger;
  {
    std::lock_guard lock(m_mutex);
    debugger = m_debugger;
  }
  const auto thread = threadOf(session);
  if (!debugger || !thread) return false;
  const auto document = event.document ? thread->document(event.document->engineName()) : nullptr;
  // Event lines count from 1 and document lines from 0: 12 becomes 11. A line of 0 stays 0, as
  // subtracting would wrap around in an unsigned type.
  const std::size_t line = event.line > 0 ? event.line - 1 : 0;
  ComPtr<IDebugDocumentContext> context = document ? document->contextOfLine(line, event.column) : nullptr;
  if (event.kind == BreakEvent::Kind::CompileError) {
    // Nothing waits for a compile failure: the heap goes on while the debugger looks.
    session->markErrorGivenToDebugger();
    serviceCallbackPool().submit([debugger, context] {
      ComPtr<IApplicationDebuggerUI> ui;
      // The user interface part is optional: a debugger without it, or an error without a known
      // place, leads to no call.
      if (context && SUCCEEDED(debugger->QueryInterface(ui.ReleaseAndGetAddressOf()))) {
        ui->BringDocumentContextToTop(context.Get());
      }
    });
    return false;
  }
  // Stays null unless the break is an error; the debugger gets that null for halts and for breaks
  // started by the script.
  ComPtr<IActiveScriptErrorDebug> error;
  BREAKREASON reason = BREAKREASON_LANGUAGE_INITIATED;
  if (event.kind == BreakEvent::Kind::Error) {
    session->markErrorGivenToDebugger();
    reason = BREAKREASON_ERROR;
    std::u16string lineText;
    if (document) {
      const auto& doc = document->document();
      // The text is copied out, since the ScriptError takes ownership of its line. Without a
      // document the line text stays empty and the message is still delivered.
      lineText = doc.text().substr(doc.positionOfLine(line), doc.lengthOfLine(line));
    }
    error = make<ScriptError>(event.message, static_cast<ULONG>(line), std::move(lineText), context);
  } else if (event.kind == BreakEvent::Kind::Halt) {
    reason = BREAKREASON_DEBUGGER_HALT;
  }
  // Held by the task, so that the thread object survives even if its heap is removed before the
  // debugger is called.
  ComPtr<IRemoteDebugApplicationThread> stopped(static_cast<IRemoteDebugApplicationThread*>(thread.Get()));
  serviceCallbackPool().submit([debugger, stopped, reason, error] {
    debugger->onHandleBreakPoint(stopped.Get(), reason, error.Get());
  });
  return true;
}

}  // namespace ombrix::host::debug
