// CQuoringer, the process's script debugger: it attaches to the browser's script application
// through the debugging service, turns run-time and syntax errors into error records for the
// window whose script failed, and evaluates console input in a stopped page.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

class CJSErrorInfo;
class CEvaluateExpressionData;

// True from a successful StartDebugSession until Detach; read without a lock elsewhere.
extern std::atomic<bool> g_bDebuggerConnected;

class CQuoringer : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                   public IApplicationDebugger,
                   public IApplicationDebuggerUI,
                   public IDebugSessionProvider,
                   public IMachineDebugManagerEvents,
                   public IDebugApplicationNodeEvents {
 public:
  using Interfaces = ombrix::com::InterfaceList<IApplicationDebugger, IApplicationDebuggerUI, IDebugSessionProvider,
                                                IMachineDebugManagerEvents, IDebugApplicationNodeEvents>;
  static constexpr bool kAggregatable = false;

  CQuoringer() = default;
  ~CQuoringer();

  // A new object with one reference for the caller, or null.
  static CQuoringer* Create();

  // One identity and one count for the five interfaces (supplied by the object's class).
  HRESULT QueryInterface(REFIID iid, void** object) override = 0;
  ULONG AddRef() override = 0;
  ULONG Release() override = 0;

  // IApplicationDebugger
  HRESULT QueryAlive() override { return S_OK; }
  HRESULT CreateInstanceAtDebugger(REFCLSID, IUnknown*, DWORD, REFIID, IUnknown**) override { return E_NOTIMPL; }
  HRESULT onDebugOutput(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT onHandleBreakPoint(IRemoteDebugApplicationThread* thread, BREAKREASON reason,
                             IActiveScriptErrorDebug* error) override;
  HRESULT onClose() override;
  HRESULT onDebuggerEvent(REFIID, IUnknown*) override { return E_NOTIMPL; }
  // IApplicationDebuggerUI
  HRESULT BringDocumentToTop(IDebugDocumentText*) override { return S_OK; }
  HRESULT BringDocumentContextToTop(IDebugDocumentContext* context) override;
  // IDebugSessionProvider
  HRESULT StartDebugSession(IRemoteDebugApplication* application) override;
  // IMachineDebugManagerEvents
  HRESULT onAddApplication(IRemoteDebugApplication* application, DWORD cookie) override;
  HRESULT onRemoveApplication(IRemoteDebugApplication* application, DWORD cookie) override;
  // IDebugApplicationNodeEvents
  HRESULT onAddChild(IDebugApplicationNode*) override { return S_OK; }
  HRESULT onRemoveChild(IDebugApplicationNode*) override { return S_OK; }
  HRESULT onDetach() override { return S_OK; }
  HRESULT onAttach(IDebugApplicationNode*) override { return S_OK; }

  void Detach();
  bool IsExcludedApplication(IRemoteDebugApplication* application);
  // The attached application, or null.
  ombrix::com::ComPtr<IRemoteDebugApplication> Application();
  // Starts the evaluation of a request (on the debugger thread); the record belongs to the
  // debugger until it is answered with exactly one WM_EVALUATION_DONE.
  void StartEvaluation(CEvaluateExpressionData* record);

  // The cookie of the manager subscription (kept by the debugger thread), 0 when none.
  std::atomic<DWORD> m_dwManagerCookie{0};

  // How long a request waits for the break it asked for before it is answered (status 5).
  static constexpr DWORD kBreakWaitMilliseconds = 5000;

 private:
  IUnknown* Identity() { return static_cast<IApplicationDebugger*>(this); }
  void SetApplication(IRemoteDebugApplication* application);
  void ResumeThread(IRemoteDebugApplicationThread* thread, IRemoteDebugApplication* application);
  void FillFrame(CJSErrorInfo& record, IDebugStackFrame* frame);
  void FillLocation(CJSErrorInfo& record, IDebugDocument* document, IDebugDocumentContext* context);
  DWORD ThreadIdOfNode(IDebugApplicationNode* node);
  bool HandOffEvaluation(IRemoteDebugApplicationThread* thread, DWORD threadId);
  void WatchBreak(DWORD threadId, std::uint64_t waitNumber);

  std::mutex m_lock;  // serialises StartDebugSession
  std::mutex m_applicationLock;  // guards the pointer itself, never held while calling out
  ombrix::com::ComPtr<IRemoteDebugApplication> m_pApplication;
  DWORD m_dwNodeCookie = 0;
};
