// The script application of this process as a debugger sees it: one application whose
// threads are the script heaps (one per user-interface thread). Its node tree is the root,
// below it one node per thread (the thread object itself), below that the thread's
// documents; so the thread that runs a document is the node just below the root.
// Breaks reach the connected debugger on service threads, never on a page's thread.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/debug/debug_document.h"
#include "host/debug/debug_service.h"
#include "host/debug/event_connection_point.h"
#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

namespace ombrix::host::debug {

// Declared ahead because RootNode refers to the application, which in turn holds the root.
class DebugApplication;

// One script heap, both as a debugger thread and as a node of the tree. Queries for
// IDebugDocumentProvider and IDebugDocumentInfo are answered through IDebugApplicationNode, which
// derives from them. The object can outlive its heap while a debugger holds it, so its methods
// must work after detach().
class ApplicationThread : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                          public IRemoteDebugApplicationThread,
                          public IDebugApplicationNode {
 public:
  using Interfaces = ombrix::com::InterfaceList<IRemoteDebugApplicationThread, IDebugApplicationNode,
                                                ombrix::com::Via<IDebugDocumentProvider, IDebugApplicationNode>,
                                                ombrix::com::Via<IDebugDocumentInfo, IDebugApplicationNode>>;

  ApplicationThread(std::shared_ptr<ScriptSession> session, IRemoteDebugApplication* application,
                    IDebugApplicationNode* root);

  // Needs no lock, because m_session is set in the constructor and not changed afterwards.
  const std::shared_ptr<ScriptSession>& session() const { return m_session; }
  // Files the document under its engine name, the key by which stack frames and breaks look it up.
  void addDocument(const std::shared_ptr<const script::ScriptDocument>& document);
  void removeWindow(std::uint64_t windowId);
  // Null when no document with that engine name is filed, which callers must expect: frames and
  // breaks are then reported without a place.
  ombrix::com::ComPtr<ombrix::com::ComObject<DebugDocument>> document(const std::string& engineName);
  // Drops the links to the application and the documents once the heap has gone.
  void detach();

  // IRemoteDebugApplicationThread
  HRESULT GetSystemThreadId(DWORD* threadId) override;
  HRESULT GetApplication(IRemoteDebugApplication** application) override;
  // Works only while the heap is paused; otherwise the output is null and the result E_UNEXPECTED.
  HRESULT EnumStackFrames(IEnumDebugStackFrames** frames) override;
  HRESULT GetDescription(BSTR* description, BSTR* state) override;
  HRESULT SetNextStatement(IDebugStackFrame* frame, IDebugCodeContext* context) override;
  HRESULT GetState(DWORD* state) override;
  HRESULT Suspend(DWORD* count) override;
  HRESULT Resume(DWORD* count) override;
  HRESULT GetSuspendCount(DWORD* count) override;
  // IDebugApplicationNode (the thread's node: its children are its documents)
  HRESULT GetName(DOCUMENTNAMETYPE type, BSTR* name) override;
  HRESULT GetDocumentClassId(CLSID* classId) override;
  HRESULT GetDocument(IDebugDocument** document) override;
  HRESULT EnumChildren(IEnumDebugApplicationNodes** children) override;
  HRESULT GetParent(IDebugApplicationNode** parent) override;
  HRESULT SetDocumentProvider(IDebugDocumentProvider* provider) override;
  HRESULT Close() override;
  HRESULT Attach(IDebugApplicationNode* parent) override;
  HRESULT Detach() override;

 private:
  std::shared_ptr<ScriptSession> m_session;
  // Guards m_application, m_root and m_documents. It is not recursive, so methods that hold it
  // must not call document().
  std::mutex m_mutex;
  // Null after detach(), as is m_root; the getters turn that into an error code.
  ombrix::com::ComPtr<IRemoteDebugApplication> m_application;
  ombrix::com::ComPtr<IDebugApplicationNode> m_root;
  std::map<std::string, ombrix::com::ComPtr<ombrix::com::ComObject<DebugDocument>>> m_documents;
};

// Top of the node tree and source of its child events. It keeps no list of its own: children are
// asked from the application at each call, so they match its threads at that moment.
class RootNode : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                 public IDebugApplicationNode,
                 public IConnectionPointContainer {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDebugApplicationNode, ombrix::com::Via<IDebugDocumentProvider, IDebugApplicationNode>,
                                                ombrix::com::Via<IDebugDocumentInfo, IDebugApplicationNode>,
                                                IConnectionPointContainer>;
  explicit RootNode(DebugApplication& application);
  ~RootNode();
  // Must succeed before the fire methods or FindConnectionPoint are used, since they use m_events
  // unchecked.
  HRESULT FinalConstruct();

  // The child must stay alive until the sinks have been called. Call without the application's
  // mutex, because a sink may list the children.
  void fireAddChild(IDebugApplicationNode* child);
  void fireRemoveChild(IDebugApplicationNode* child);

  HRESULT GetName(DOCUMENTNAMETYPE type, BSTR* name) override;
  HRESULT GetDocumentClassId(CLSID* classId) override;
  HRESULT GetDocument(IDebugDocument** document) override;
  HRESULT EnumChildren(IEnumDebugApplicationNodes** children) override;
  HRESULT GetParent(IDebugApplicationNode** parent) override;
  HRESULT SetDocumentProvider(IDebugDocumentProvider* provider) override;
  HRESULT Close() override;
  HRESULT Attach(IDebugApplicationNode* parent) override;
  HRESULT Detach() override;
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  // A plain reference that does not keep the application alive; the application holds the root,
  // and instance() holds the application.
  DebugApplication& m_application;
  ombrix::com::ComPtr<ombrix::com::ComObject<EventConnectionPoint<IDebugApplicationNodeEvents>>> m_events;
};

// Joins two sides: the debugger calls in through the remote interfaces, and DebugService calls in
// through BreakSink. Both can arrive on different threads and meet in m_debugger and m_threads.
// BreakSink is left out of the interface list, so a debugger cannot query for it.
class DebugApplication : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                         public IRemoteDebugApplication,
                         public IRemoteDebugApplicationEx,
                         public BreakSink {
 public:
  using Interfaces = ombrix::com::InterfaceList<IRemoteDebugApplication, IRemoteDebugApplicationEx>;

  // The process's application, created at the first use; it follows every heap from then on.
  static DebugApplication& instance();
  // Adds no reference; a caller that keeps the pointer takes its own.
  IRemoteDebugApplication* pointer() { return this; }
  bool hasThreads();
  // Returns a snapshot with a reference on each thread, so it can be walked without the lock.
  std::vector<ombrix::com::ComPtr<IDebugApplicationNode>> threadNodes();

  // IRemoteDebugApplication
  HRESULT ResumeFromBreakPoint(IRemoteDebugApplicationThread* thread, BREAKRESUMEACTION breakAction,
                               ERRORRESUMEACTION errorAction) override;
  HRESULT CauseBreak() override;
  // Fails with E_FAIL while another debugger is connected; that one must disconnect first.
  HRESULT ConnectDebugger(IApplicationDebugger* debugger) override;
  // Resumes every heap, so a debugger that leaves cannot keep a page stopped.
  HRESULT DisconnectDebugger() override;
  HRESULT GetDebugger(IApplicationDebugger** debugger) override;
  HRESULT CreateInstanceAtApplication(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid,
                                      IUnknown** object) override;
  HRESULT QueryAlive() override;
  HRESULT EnumThreads(IEnumRemoteDebugApplicationThreads** threads) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetRootNode(IDebugApplicationNode** node) override;
  HRESULT EnumGlobalExpressionContexts(IEnumDebugExpressionContexts** contexts) override;
  // IRemoteDebugApplicationEx
  HRESULT GetHostPid(DWORD* processId) override;
  HRESULT GetHostMachineName(BSTR* name) override;
  HRESULT SetLocale(DWORD codePage) override;

  // BreakSink
  void sessionAdded(const std::shared_ptr<ScriptSession>& session) override;
  // Must follow sessionAdded for the same session; a call for an unknown one does nothing.
  void sessionRemoved(const std::shared_ptr<ScriptSession>& session) override;
  void documentAdded(const std::shared_ptr<ScriptSession>& session,
                     const std::shared_ptr<const script::ScriptDocument>& document) override;
  void windowClosed(const std::shared_ptr<ScriptSession>& session, std::uint64_t windowId) override;
  // True only if the debugger was given a break that it has to resume. Compile errors are shown to
  // it but still return false.
  bool takeBreak(const std::shared_ptr<ScriptSession>& session, const BreakEvent& event) override;

 private:
  // Both overloads take m_mutex themselves, so they must be called without it. They return a
  // counted reference, or null for an unknown thread.
  ombrix::com::ComPtr<ombrix::com::ComObject<ApplicationThread>> threadOf(const std::shared_ptr<ScriptSession>& session);
  ombrix::com::ComPtr<ombrix::com::ComObject<ApplicationThread>> threadOf(IRemoteDebugApplicationThread* thread);

  // Guards m_debugger and m_threads. It is released before sessions are paused or resumed and
  // before work is posted, since these can lead back into this class.
  std::mutex m_mutex;
  // Null while no debugger is connected; takeBreak then declines every break.
  ombrix::com::ComPtr<IApplicationDebugger> m_debugger;
  // The heaps now alive, in the order they were announced. The changes from empty to one and back
  // to empty are what the machine debug manager is told.
  std::vector<ombrix::com::ComPtr<ombrix::com::ComObject<ApplicationThread>>> m_threads;
  // Set once by instance() before the object is shared, and therefore read without the lock.
  ombrix::com::ComPtr<ombrix::com::ComObject<RootNode>> m_root;
};

}  // namespace ombrix::host::debug
