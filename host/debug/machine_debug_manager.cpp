/*
 * Keeps the list of applications that can be debugged and tells subscribed sinks when one comes or
 * goes. The process's own application is not in that list: it is announced under a fixed cookie
 * through processApplicationChanged and enumerated only while it has threads. Others join through
 * AddApplication and leave by the cookie it gave them. The list changes under the mutex, and the
 * event is queued for a single event thread after the lock is released.
 */
#include "host/debug/machine_debug_manager.h"

#include "host/debug/callback_pool.h"
#include "host/debug/com_enumerator.h"
#include "host/debug/debug_application.h"
#include "host/script/host_com_module.h"

namespace ombrix::host::debug {
namespace {

// One thread, so that the events keep their order.
CallbackPool& eventThread() {
  static CallbackPool pool(1);
  return pool;
}

}  // namespace

// The static keeps a reference of its own, so the manager outlives the last client that releases
// it.
MachineDebugManager& MachineDebugManager::instance() {
  static ombrix::com::ComPtr<ombrix::com::ComObject<MachineDebugManager>> manager = [] {
    ombrix::com::ComPtr<ombrix::com::ComObject<MachineDebugManager>> created;
    ombrix::com::ComObject<MachineDebugManager>::Create(hostComModule(), &created);
    return created;
  }();
  return *manager;
}

HRESULT MachineDebugManager::createInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  DebugApplication::instance();  // the process's application follows its heaps from now on
  // Each caller gets the same object, and so shares one list and one set of sinks.
  return static_cast<IMachineDebugManager*>(&instance())->QueryInterface(iid, object);
}

MachineDebugManager::MachineDebugManager() = default;

MachineDebugManager::~MachineDebugManager() {
  // A client may still hold the connection point, which has only a plain pointer to its container;
  // it must be cleared before the manager is gone.
  if (m_events) m_events->detachContainer();
}

HRESULT MachineDebugManager::FinalConstruct() {
  m_events = EventConnectionPoint<IMachineDebugManagerEvents>::create(this);
  return m_events ? S_OK : E_OUTOFMEMORY;
}

void MachineDebugManager::fire(bool added, ombrix::com::ComPtr<IRemoteDebugApplication> application, DWORD cookie) {
  // The task holds its own references to the connection point and the application, so both last
  // until it runs. Sinks are collected at that time, so one that subscribes in between is called
  // too.
  auto events = m_events;
  eventThread().submit([events, added, application, cookie] {
    events->fire([&](IMachineDebugManagerEvents* sink) {
      if (added) {
        sink->onAddApplication(application.Get(), cookie);
      } else {
        sink->onRemoveApplication(application.Get(), cookie);
      }
    });
  });
}

void MachineDebugManager::processApplicationChanged(IRemoteDebugApplication* application, bool present) {
  fire(present, ombrix::com::ComPtr<IRemoteDebugApplication>(application), kProcessCookie);
}

HRESULT MachineDebugManager::AddApplication(IRemoteDebugApplication* application, DWORD* cookie) {
  if (application == nullptr || cookie == nullptr) return E_POINTER;
  ombrix::com::ComPtr<IRemoteDebugApplication> added(application);
  {
    std::lock_guard lock(m_mutex);
    *cookie = m_nextCookie++;
    m_applications.emplace_back(*cookie, added);
  }
  fire(true, added, *cookie);
  return S_OK;
}

HRESULT MachineDebugManager::RemoveApplication(DWORD cookie) {
  ombrix::com::ComPtr<IRemoteDebugApplication> removed;
  {
    std::lock_guard lock(m_mutex);
    const auto it = std::find_if(m_applications.begin(), m_applications.end(), [&](auto& e) { return e.first == cookie; });
    // A cookie works once: a second removal finds nothing and fires no event.
    if (it == m_applications.end()) return E_INVALIDARG;
    // Holds the application past the erase, for the event and so that the list's reference is not
    // the last one dropped under the lock.
    removed = it->second;
    m_applications.erase(it);
  }
  fire(false, removed, cookie);
  return S_OK;
}

HRESULT MachineDebugManager::EnumApplications(IEnumRemoteDebugApplications** applications) {
  std::vector<ombrix::com::ComPtr<IRemoteDebugApplication>> items;
  if (DebugApplication::instance().hasThreads()) items.emplace_back(DebugApplication::instance().pointer());
  {
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_applications) items.push_back(entry.second);
  }
  return ComEnumerator<IEnumRemoteDebugApplications, IRemoteDebugApplication>::create(std::move(items), applications);
}

HRESULT MachineDebugManager::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points != nullptr) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT MachineDebugManager::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  if (!IsEqualIID(iid, IID_IMachineDebugManagerEvents)) return CONNECT_E_NOCONNECTION;
  *point = m_events.Get();
  (*point)->AddRef();
  return S_OK;
}

}  // namespace ombrix::host::debug
