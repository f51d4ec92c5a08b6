/*
 * Keeps the sinks subscribed to an object's outgoing interfaces and delivers events to them. The
 * container creates one point per interface and finds it by id; Advise stores a sink under a
 * cookie, Unadvise removes it, and FireInvoke calls the sinks from a copied list. Each point
 * guards its list with its own mutex, but its references count on the container, so holding a
 * point keeps the whole object alive.
 */
#include "platform/com/connection_point_impl.h"

#include <algorithm>

#include "platform/com/locale.h"

namespace ombrix::com {

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
    *object = static_cast<IConnectionPoint*>(this);
    // The count is the container's, but the identity is the point's own: asking here for
    // IConnectionPointContainer fails, and GetConnectionPointContainer is the way back.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = m_outgoing;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  m_container.AddRef();
  *container = &m_container;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* outgoing = nullptr;
  // The sink's code runs before the mutex is taken, so it may call back into this point without a
  // deadlock.
  if (FAILED(sink->QueryInterface(m_outgoing, &outgoing)) || !outgoing) return CONNECT_E_CANNOTCONNECT;
  auto held = ComPtr<IUnknown>::Adopt(static_cast<IUnknown*>(outgoing));
  // Taken after held is declared, so a sink refused at the limit is released once the mutex is
  // free again.
  std::lock_guard lock(m_mutex);
  if (m_connections.size() >= m_sinkLimit) return CONNECT_E_ADVISELIMIT;
  try {
    m_connections.push_back(Connection{std::move(held), m_nextCookie});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *cookie = m_nextCookie;
  // When the counter wraps, 0 is skipped: it is what a failed Advise answers, and Unadvise rejects
  // it.
  if (++m_nextCookie == 0) m_nextCookie = 1;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  ComPtr<IUnknown> released;
  {
    std::lock_guard lock(m_mutex);
    auto found = std::find_if(m_connections.begin(), m_connections.end(),
                              [cookie](const Connection& connection) { return connection.cookie == cookie; });
    if (cookie == 0 || found == m_connections.end()) return CONNECT_E_NOCONNECTION;
    released = std::move(found->sink);
    m_connections.erase(found);
  }
  // The sink's last reference goes outside the lock: its release may call back.
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  return CreateEnumConnections(Connections(), connections);
}

std::vector<Connection> ConnectionPoint::Connections() const {
  std::lock_guard lock(m_mutex);
  return m_connections;
}

void ConnectionPoint::FireInvoke(DISPID member, DISPPARAMS& params) {
  // The container stays alive even if a sink drops the last other reference to it.
  ComPtr<IConnectionPointContainer> keepAlive(&m_container);
  for (const Connection& connection : Connections()) {
    // Advise stored the outgoing interface's pointer typed as IUnknown; going through void*
    // recovers that same address. The call's result is ignored, so a failing sink does not stop
    // the rest.
    auto* sink = static_cast<IDispatch*>(static_cast<void*>(connection.sink.Get()));
    sink->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
}

ConnectionPointContainer::ConnectionPointContainer(std::initializer_list<IID> outgoing) {
  // Each point is allocated separately, so its address stays fixed while the vector grows.
  for (const IID& iid : outgoing) m_points.push_back(std::make_unique<ConnectionPoint>(*this, iid));
}

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  std::vector<ComPtr<IConnectionPoint>> all;
  for (const auto& point : m_points) all.emplace_back(point.get());
  return CreateEnumConnectionPoints(std::move(all), points);
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = ConnectionPointOf(iid);
  if (!*point) return CONNECT_E_NOCONNECTION;
  (*point)->AddRef();
  return S_OK;
}

ConnectionPoint* ConnectionPointContainer::ConnectionPointOf(REFIID iid) {
  for (const auto& point : m_points) {
    IID outgoing{};
    point->GetConnectionInterface(&outgoing);
    if (outgoing == iid) return point.get();
  }
  return nullptr;
}

}  // namespace ombrix::com
