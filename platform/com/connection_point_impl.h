// ConnectionPoint: one outgoing interface of an object, holding its sinks by cookie, and
// ConnectionPointContainer: the IConnectionPointContainer of an object with such interfaces.
// A connection point lives inside its container object and shares its lifetime: its
// references count on the container. A host object derives from ConnectionPointContainer,
// lists IConnectionPointContainer in its Interfaces, and fires events through
// ConnectionPointOf(iid)->FireInvoke(...).
#pragma once

#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch.h"
#include "platform/com/enumerators.h"

namespace ombrix::com {

class ConnectionPoint final : public IConnectionPoint {
 public:
  static constexpr ULONG kUnlimited = std::numeric_limits<ULONG>::max();

  ConnectionPoint(IConnectionPointContainer& container, const IID& outgoing, ULONG sinkLimit = kUnlimited)
      : m_container(container), m_outgoing(outgoing), m_sinkLimit(sinkLimit) {}
  ~ConnectionPoint() = default;
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return m_container.AddRef(); }
  ULONG Release() override { return m_container.Release(); }

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  // The sink is asked for the outgoing interface; that pointer is what the point holds.
  // Cookies start at 1 and are never given twice.
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  // Calls IDispatch::Invoke(member, DISPATCH_METHOD, params) on every sink, in the order
  // they advised; for outgoing dispatch interfaces. The sinks are taken before the first
  // call, so a sink that advises or unadvises during the event changes later events only.
  void FireInvoke(DISPID member, DISPPARAMS& params);
  // The connected sinks as they answered for the outgoing interface.
  std::vector<Connection> Connections() const;

 private:
  IConnectionPointContainer& m_container;
  const IID m_outgoing;
  const ULONG m_sinkLimit;
  mutable std::mutex m_mutex;
  std::vector<Connection> m_connections;
  DWORD m_nextCookie = 1;
};

class ConnectionPointContainer : public IConnectionPointContainer {
 public:
  explicit ConnectionPointContainer(std::initializer_list<IID> outgoing);
  ConnectionPointContainer(const ConnectionPointContainer&) = delete;
  ConnectionPointContainer& operator=(const ConnectionPointContainer&) = delete;

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // The point of one of the outgoing interfaces given at construction; null for another.
  ConnectionPoint* ConnectionPointOf(REFIID iid);

 protected:
  ~ConnectionPointContainer() = default;

 private:
  std::vector<std::unique_ptr<ConnectionPoint>> m_points;
};

}  // namespace ombrix::com
