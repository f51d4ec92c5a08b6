/*
 * Connects the debugger object to the script application hosted in this same process, then serves
 * evaluation requests from the thread's message queue. InitInstance does the connecting: a pass
 * tries Attach, then a subscription to the debug manager's events, then pauses, until
 * g_bDebuggerConnected is set. The outcome of an attempt is read from that flag, not from a return
 * value. ExitInstance undoes whatever was set up, including after a start that was refused or
 * stopped.
 */
#include "addon/debugger/quoringer_thread.h"

#include <chrono>

#include "addon/debugger/quoringer.h"
#include "addon/module/evaluate_expression_data.h"
#include "addon/module/private_messages.h"
#include "addon/module/quorin_app.h"
#include "addon/module/trace_log.h"
#include "addon/module/trace_steps.h"
#include "platform/base/event.h"
#include "platform/base/thread.h"
#include "platform/com/activation.h"
#include "platform/com/apartment.h"
#include "platform/com/connection_point.h"

std::atomic<bool> g_bDebuggerThreadRunning{false};
std::atomic<CQuoringerThread*> g_pDebuggerThread{nullptr};

IMPLEMENT_DYNCREATE(CQuoringerThread, CWinThread)

BEGIN_MESSAGE_MAP(CQuoringerThread, CWinThread)
  ON_THREAD_MESSAGE(WM_EVALUATE_EXPRESSION, OnEvaluateExpression)
END_MESSAGE_MAP()

namespace {

// Gives null both when the manager has no connection points and when it lacks this one; callers
// test the pointer.
ombrix::com::ComPtr<IConnectionPoint> ManagerEvents(IMachineDebugManager* manager) {
  ombrix::com::ComPtr<IConnectionPointContainer> container;
  ombrix::com::ComPtr<IConnectionPoint> point;
  if (SUCCEEDED(manager->QueryInterface(container.ReleaseAndGetAddressOf()))) {
    container->FindConnectionPoint(IID_IMachineDebugManagerEvents, point.ReleaseAndGetAddressOf());
  }
  return point;
}

}  // namespace

CQuoringerThread::CQuoringerThread() { TraceStep(Step::DebuggerThreadConstructed); }

CQuoringerThread::~CQuoringerThread() {
  // Released here because the member's own destructor would run only after the event below is set.
  m_pMachineDebugManager.Reset();
  if (g_hDebuggerThreadEnded) SetEvent(g_hDebuggerThreadEnded);
}

BOOL CQuoringerThread::InitInstance() {
  // Balanced by CoUninitialize in ExitInstance, which the framework also calls when this method
  // returns FALSE.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  TraceStep(Step::DebuggerThreadRunning);
  {
    std::lock_guard lock(m_lock);
    TraceStep(Step::DebuggerThreadLocked);
    // Turns away a second thread while another one owns a debugger object. m_bSetModuleState is
    // still false at this point, so the refused thread's ExitInstance leaves the owner's globals
    // alone.
    if (g_bDebuggerThreadRunning || m_pDebugger) {
      TraceStep(Step::DebuggerAlreadyRunning);
      return FALSE;
    }
    TraceStep(Step::NoDebuggerObjectYet);
    TraceStep(Step::CreatingDebuggerObject);
    CQuoringer* created = CQuoringer::Create();
    if (created == nullptr) {
      TraceStep(Step::DebuggerObjectFailed);
      return FALSE;
    }
    m_pDebugger = ombrix::com::ComPtr<CQuoringer>::Adopt(created);
    TraceStep(Step::DebuggerObjectCreated);
    m_bSetModuleState = true;
    g_bDebuggerThreadRunning = true;
    g_pDebuggerThread = this;
  }
  TraceStep(Step::AttachLoopBegins);
  // Stays true after one successful Advise; a second one would overwrite the single cookie kept
  // for Unadvise.
  bool subscribed = false;
  for (int pass = 0;; ++pass) {
    TraceStep(Step::AttachPassBegins);
    if (m_bStopRequested) return FALSE;
    if (!g_bDebuggerConnected) {
      TraceStep(Step::ConnectionAttemptBegins);
      try {
        Attach();
      } catch (...) {
        TraceStep(Step::ConnectionAttemptThrew);
      }
      TraceStep(Step::ConnectionAttemptDone);
    }
    TraceStep(Step::BeforeSubscription);
    try {
      // Attach has to come first, since it creates the manager that the subscription needs. If it
      // has already connected, no subscription is made.
      if (!subscribed && !g_bDebuggerConnected) {
        TraceStep(Step::Subscribing);
        if (SubscribeManagerEvents()) {
          TraceStep(Step::Subscribed);
          subscribed = true;
        }
        TraceStep(Step::AfterSubscription);
      }
    } catch (...) {
      TraceStep(Step::SubscriptionThrew);
    }
    TraceStep(Step::AttachPassEnds);
    // Once connected the thread goes to its messages at once: requests wait for them.
    if (g_bDebuggerConnected) break;
    // Passes 0 to 100 pause 100 ms each, about 10 seconds in all; from pass 101 on the pause is a
    // full second. A stop request cuts the pause short, and the test at the top of the next pass
    // then leaves the loop.
    Pause(std::chrono::milliseconds(pass <= 100 ? 100 : 1000));
    if (g_bDebuggerConnected) break;
  }
  TraceStep(Step::AttachLoopConnected);
  return TRUE;
}

// Walks the manager's applications and starts a session on the first one whose host process id is
// this process's. Failures are traced and left to the next pass. The manager pointer is kept
// between attempts, so it is created again only while it is still null.
void CQuoringerThread::Attach() {
  TraceStep(Step::AttemptBegins);
  if (!m_pMachineDebugManager &&
      FAILED(CoCreateInstance(CLSID_MachineDebugManager, nullptr, CLSCTX_ALL, IID_IMachineDebugManager,
                              m_pMachineDebugManager.ReleaseAndGetVoidAddress()))) {
    TraceStep(Step::DebugManagerUnavailable);
    return;
  }
  TraceStep(Step::DebugManagerAvailable);
  ombrix::com::ComPtr<IEnumRemoteDebugApplications> applications;
  const HRESULT enumerated = m_pMachineDebugManager->EnumApplications(applications.ReleaseAndGetAddressOf());
  TraceStep(FormatStep(Step::EnumApplicationsResult, enumerated));
  if (enumerated == S_OK && applications) {
    TraceStep(Step::EnumerationObtained);
    if (SUCCEEDED(applications->Reset())) {
      TraceStep(Step::EnumerationReset);
      ombrix::com::ComPtr<IDebugSessionProvider> provider;
      const HRESULT queried = m_pDebugger->QueryInterface(IID_IDebugSessionProvider, provider.ReleaseAndGetVoidAddress());
      TraceStep(FormatStep(Step::SessionInterfaceResult, queried));
      ombrix::com::ComPtr<IRemoteDebugApplication> application;
      ULONG fetched = 0;
      while (applications->Next(1, application.ReleaseAndGetAddressOf(), &fetched) == S_OK && fetched == 1) {
        TraceStep(Step::NextApplication);
        ombrix::com::ComPtr<IRemoteDebugApplicationEx> ex;
        application->QueryInterface(ex.ReleaseAndGetAddressOf());
        TraceStep(Step::AskedRemoteInterface);
        // The host's process id can only be asked for through this interface, so an application
        // without it is passed over.
        if (!ex) {
          TraceStep(Step::ApplicationNotOurs);
          continue;
        }
        TraceStep(Step::RemoteInterfacePresent);
        DWORD pid = 0;
        if (SUCCEEDED(ex->GetHostPid(&pid))) {
          TraceStep(Step::ApplicationPidRead);
          if (pid == GetCurrentProcessId()) {
            TraceStep(Step::ApplicationIsOurs);
            const HRESULT started = provider ? provider->StartDebugSession(application.Get()) : E_NOINTERFACE;
            TraceStep(FormatStep(Step::ConnectResult, started));
            // The search ends at the matching application even if the session did not start; the
            // next pass enumerates afresh.
            return;
          }
        }
        TraceStep(Step::ApplicationNotOurs);
      }
    }
  }
  TraceStep(Step::NoApplicationFound);
}

void CQuoringerThread::RequestStop() {
  {
    // Setting the flag under the lock keeps the wake-up from falling between Pause's test of the
    // flag and its wait, where it would be lost.
    std::lock_guard lock(m_pauseLock);
    m_bStopRequested = true;
  }
  m_stopRequested.notify_all();
}

void CQuoringerThread::Pause(std::chrono::milliseconds length) {
  std::unique_lock lock(m_pauseLock);
  // The predicate makes a stop requested before the wait return at once, and keeps a spurious
  // wake-up from shortening the pause.
  m_stopRequested.wait_for(lock, length, [this] { return m_bStopRequested.load(); });
}

bool CQuoringerThread::SubscribeManagerEvents() {
  if (!m_pMachineDebugManager) return false;
  const auto point = ManagerEvents(m_pMachineDebugManager.Get());
  DWORD cookie = 0;
  if (!point || FAILED(point->Advise(static_cast<IApplicationDebugger*>(m_pDebugger.Get()), &cookie))) return false;
  // Kept in the debugger object for UnsubscribeManagerEvents, which takes 0 to mean that there is
  // no subscription.
  m_pDebugger->m_dwManagerCookie = cookie;
  Pause(std::chrono::milliseconds(100));
  return true;
}

// Needs both the debugger, which holds the cookie, and the manager, so it must run before either
// is released. Clearing the cookie makes a repeated call do nothing.
void CQuoringerThread::UnsubscribeManagerEvents() {
  if (!m_pDebugger || !m_pMachineDebugManager || m_pDebugger->m_dwManagerCookie == 0) return;
  std::lock_guard lock(m_lock);
  try {
    if (const auto point = ManagerEvents(m_pMachineDebugManager.Get())) point->Unadvise(m_pDebugger->m_dwManagerCookie);
    m_pDebugger->m_dwManagerCookie = 0;
  } catch (...) {
  }
}

void CQuoringerThread::ReleaseDebugger() {
  if (!m_pDebugger) return;
  std::lock_guard lock(m_lock);
  try {
    // Detach depends on the running flag, so ExitInstance may clear that flag only after this
    // call.
    if (g_bDebuggerThreadRunning) m_pDebugger->Detach();
    m_pDebugger.Reset();
  } catch (...) {
  }
}

void CQuoringerThread::OnEvaluateExpression(WPARAM wParam, LPARAM) {
  auto* record = reinterpret_cast<CEvaluateExpressionData*>(wParam);
  if (record == nullptr) return;
  // With no debugger the record is answered here: once posted it belongs to the reply window, and
  // if posting fails it is deleted. Otherwise StartEvaluation takes it over, so it must not be
  // touched after that call.
  if (!m_pDebugger) {
    record->m_nStatus = EvalNoDebugger;
    if (!PostMessageW(record->m_hWndReply, WM_EVALUATION_DONE, reinterpret_cast<WPARAM>(record), 0)) delete record;
    return;
  }
  m_pDebugger->StartEvaluation(record);
}

int CQuoringerThread::ExitInstance() {
  UnsubscribeManagerEvents();
  ReleaseDebugger();
  // Only the thread that set the globals clears them. The interface pointers are released before
  // CoUninitialize, because they must not outlive this thread's use of COM.
  if (m_bSetModuleState) {
    g_bDebuggerThreadRunning = false;
    g_pDebuggerThread = nullptr;
  }
  m_pMachineDebugManager.Reset();
  CoUninitialize();
  return CWinThread::ExitInstance();
}
