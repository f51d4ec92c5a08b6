/*
 * Attaches the debugger to one script application at a time and detaches it again.
 * onAddApplication picks the application of this process and hands it to StartDebugSession, which
 * stores it, connects, subscribes to node events and raises the global flag last. Detach reverses
 * this when that application is removed. m_lock spans a whole session start, while
 * m_applicationLock covers only the pointer.
 */
#include "addon/debugger/quoringer.h"

#include "addon/module/com_module.h"
#include "platform/base/thread.h"
#include "platform/com/connection_point.h"

std::atomic<bool> g_bDebuggerConnected{false};

namespace {

// Subscribes `sink` to the node's events; 0 on failure.
DWORD AdviseNodeEvents(IDebugApplicationNode* node, IUnknown* sink) {
  ombrix::com::ComPtr<IConnectionPointContainer> container;
  ombrix::com::ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  if (SUCCEEDED(node->QueryInterface(container.ReleaseAndGetAddressOf())) &&
      SUCCEEDED(container->FindConnectionPoint(IID_IDebugApplicationNodeEvents, point.ReleaseAndGetAddressOf()))) {
    // The cookie alone reports success: 0 means no subscription, and Detach then skips the
    // unsubscribe.
    point->Advise(sink, &cookie);
  }
  return cookie;
}

void UnadviseNodeEvents(IDebugApplicationNode* node, DWORD cookie) {
  ombrix::com::ComPtr<IConnectionPointContainer> container;
  ombrix::com::ComPtr<IConnectionPoint> point;
  if (SUCCEEDED(node->QueryInterface(container.ReleaseAndGetAddressOf())) &&
      SUCCEEDED(container->FindConnectionPoint(IID_IDebugApplicationNodeEvents, point.ReleaseAndGetAddressOf()))) {
    point->Unadvise(cookie);
  }
}

}  // namespace

CQuoringer* CQuoringer::Create() {
  ombrix::com::ComPtr<ombrix::com::ComObject<CQuoringer>> created;
  if (FAILED(ombrix::com::ComObject<CQuoringer>::Create(g_comModule, &created))) return nullptr;
  return created.Detach();
}

CQuoringer::~CQuoringer() = default;

// Returns a counted copy, so the caller can use the application after the lock is released, even
// if another thread replaces it.
ombrix::com::ComPtr<IRemoteDebugApplication> CQuoringer::Application() {
  std::lock_guard lock(m_applicationLock);
  return m_pApplication;
}

void CQuoringer::SetApplication(IRemoteDebugApplication* application) {
  // Declared before the lock so that it is destroyed after it: the old application's Release then
  // runs with the lock free.
  ombrix::com::ComPtr<IRemoteDebugApplication> previous;
  std::lock_guard lock(m_applicationLock);
  previous = std::move(m_pApplication);
  m_pApplication = ombrix::com::ComPtr<IRemoteDebugApplication>(application);
}

HRESULT CQuoringer::StartDebugSession(IRemoteDebugApplication* application) {
  std::lock_guard lock(m_lock);
  if (g_bDebuggerConnected) return E_FAIL;
  ombrix::com::ComPtr<IApplicationDebugger> self(this);  // held for the rest of the call
  if (Application()) return E_FAIL;
  // Stored before the calls out, so an onAddApplication arriving meanwhile finds an application
  // and returns without reaching m_lock, which is not recursive.
  SetApplication(application);
  if (IsExcludedApplication(application)) {
    SetApplication(nullptr);
    return S_FALSE;
  }
  if (application == nullptr || application->ConnectDebugger(this) != S_OK) {
    SetApplication(nullptr);
    return E_FAIL;
  }
  ombrix::com::ComPtr<IDebugApplicationNode> root;
  if (SUCCEEDED(application->GetRootNode(root.ReleaseAndGetAddressOf())) && root) {
    // Node events are optional: if the subscription fails, the cookie stays 0 and the session goes
    // on.
    m_dwNodeCookie = AdviseNodeEvents(root.Get(), Identity());
  }
  g_bDebuggerConnected = true;
  return S_OK;
}

// Compares the name of the root's first child with one fixed name, exactly and with case. If any
// step on the way fails, the application counts as not excluded.
bool CQuoringer::IsExcludedApplication(IRemoteDebugApplication* application) {
  ombrix::com::ComPtr<IDebugApplicationNode> root;
  ombrix::com::ComPtr<IEnumDebugApplicationNodes> children;
  ombrix::com::ComPtr<IDebugApplicationNode> first;
  ULONG fetched = 0;
  if (application == nullptr || FAILED(application->GetRootNode(root.ReleaseAndGetAddressOf())) || !root ||
      FAILED(root->EnumChildren(children.ReleaseAndGetAddressOf())) || !children ||
      children->Next(1, first.ReleaseAndGetAddressOf(), &fetched) != S_OK || fetched != 1 || !first) {
    return false;
  }
  BSTR name = nullptr;
  if (FAILED(first->GetName(DOCUMENTNAMETYPE_APPNODE, &name)) || name == nullptr) return false;
  const bool excluded = std::u16string_view(name, SysStringLen(name)) == u"StumbleUpon Code";
  SysFreeString(name);
  return excluded;
}

HRESULT CQuoringer::onAddApplication(IRemoteDebugApplication* application, DWORD) {
  if (Application() || application == nullptr) return S_OK;
  ombrix::com::ComPtr<IRemoteDebugApplicationEx> ex;
  DWORD pid = 0;
  if (FAILED(application->QueryInterface(ex.ReleaseAndGetAddressOf())) || FAILED(ex->GetHostPid(&pid))) return S_OK;
  // Applications hosted by other processes are left alone.
  if (pid == GetCurrentProcessId()) StartDebugSession(application);
  return S_OK;
}

HRESULT CQuoringer::onRemoveApplication(IRemoteDebugApplication* application, DWORD) {
  const auto attached = Application();
  // Compared by COM identity, since two interface pointers to one object may differ.
  if (application != nullptr && attached && ombrix::com::IsSameObject(application, attached.Get())) Detach();
  return S_OK;
}

void CQuoringer::Detach() {
  // This local reference keeps the application alive through the calls below.
  const auto application = Application();
  if (!application) return;
  if (g_bDebuggerConnected) {
    ombrix::com::ComPtr<IDebugApplicationNode> root;
    if (m_dwNodeCookie != 0 && SUCCEEDED(application->GetRootNode(root.ReleaseAndGetAddressOf())) && root) {
      UnadviseNodeEvents(root.Get(), m_dwNodeCookie);
    }
    m_dwNodeCookie = 0;
    g_bDebuggerConnected = false;
    application->DisconnectDebugger();
  }
  SetApplication(nullptr);
}

HRESULT CQuoringer::onClose() {
  SetApplication(nullptr);
  return S_OK;
}
