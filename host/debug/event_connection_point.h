// The connection point of one outgoing interface: sinks subscribe with Advise and leave with
// Unadvise; fire() calls every sink subscribed at that moment, outside the lock, so a sink
// may unsubscribe from its own event.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "host/script/host_com_module.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"

namespace ombrix::host::debug {

template <class Events>
class EventConnectionPoint : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public IConnectionPoint {
 public:
  using Interfaces = ombrix::com::InterfaceList<IConnectionPoint>;

  explicit EventConnectionPoint(IConnectionPointContainer* container) : m_container(container) {}

  static ombrix::com::ComPtr<ombrix::com::ComObject<EventConnectionPoint>> create(IConnectionPointContainer* container) {
    ombrix::com::ComPtr<ombrix::com::ComObject<EventConnectionPoint>> point;
    ombrix::com::ComObject<EventConnectionPoint>::Create(hostComModule(), &point, container);
    return point;
  }

  void fire(const std::function<void(Events*)>& call) {
    std::vector<ombrix::com::ComPtr<Events>> sinks;
    {
      std::lock_guard lock(m_mutex);
      for (const auto& entry : m_sinks) sinks.push_back(entry.second);
    }
    for (const auto& sink : sinks) call(sink.Get());
  }
  bool empty() {
    std::lock_guard lock(m_mutex);
    return m_sinks.empty();
  }

  HRESULT GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = ombrix::com::IidOf<Events>();
    return S_OK;
  }
  // The container owns its points; it is not referenced back, so no cycle keeps both alive.
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (container == nullptr) return E_POINTER;
    *container = m_container.load();
    if (*container) (*container)->AddRef();
    return *container ? S_OK : E_UNEXPECTED;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (sink == nullptr || cookie == nullptr) return E_POINTER;
    *cookie = 0;
    ombrix::com::ComPtr<Events> events;
    if (FAILED(sink->QueryInterface(events.ReleaseAndGetAddressOf()))) return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(m_mutex);
    *cookie = m_nextCookie++;
    m_sinks[*cookie] = std::move(events);
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    std::lock_guard lock(m_mutex);
    return m_sinks.erase(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
  }
  HRESULT EnumConnections(IEnumConnections** connections) override {
    if (connections != nullptr) *connections = nullptr;
    return E_NOTIMPL;
  }

  void detachContainer() { m_container = nullptr; }

 private:
  std::atomic<IConnectionPointContainer*> m_container;
  std::mutex m_mutex;
  std::map<DWORD, ombrix::com::ComPtr<Events>> m_sinks;
  DWORD m_nextCookie = 1;
};

}  // namespace ombrix::host::debug
