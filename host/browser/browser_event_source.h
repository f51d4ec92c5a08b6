// The DWebBrowserEvents2 connection point of one browser object: sinks (IDispatch objects)
// subscribe with Advise and receive every event through Invoke with the event's dispatch id
// and arguments. Fire calls the sinks in the order they subscribed; a sink may unsubscribe
// (itself or others) while an event is being delivered. Window thread only.
#pragma once

#include <map>

#include "host/browser/event_arguments.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"

namespace ombrix::host {

class BrowserEventSource : public com::ComObjectRoot<com::ApartmentThreaded>, public IConnectionPoint {
 public:
  using Interfaces = com::InterfaceList<IConnectionPoint>;

  // container is the object that owns this point (not referenced: it owns the point).
  explicit BrowserEventSource(IConnectionPointContainer* container) : m_container(container) {}

  void Fire(DISPID id, EventArguments& arguments);
  bool HasSinks() const { return !m_sinks.empty(); }
  // The owner is going away: GetConnectionPointContainer fails from now on; sinks are dropped.
  void Close();

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

 private:
  IConnectionPointContainer* m_container;
  std::map<DWORD, com::ComPtr<IDispatch>> m_sinks;
  DWORD m_nextCookie = 1;
};

}  // namespace ombrix::host
