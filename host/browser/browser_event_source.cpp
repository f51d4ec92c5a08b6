/*
 * Keeps a table of event sinks by cookie and calls each of them when an event is fired. Advise
 * adds to the table, Unadvise and Close take from it, and Fire works on a copy so that all three
 * may happen during delivery. Once Close has cleared the container, Advise refuses new sinks.
 */
#include "host/browser/browser_event_source.h"

#include <vector>

#include "platform/com/locale.h"
#include "platform/interfaces/exdisp.h"

namespace ombrix::host {

void BrowserEventSource::Fire(DISPID id, EventArguments& arguments) {
  // The copy holds its own references, so a sink stays alive while it is called and the loop
  // survives changes to m_sinks. A sink added during delivery first hears the next event.
  std::vector<std::pair<DWORD, com::ComPtr<IDispatch>>> sinks(m_sinks.begin(), m_sinks.end());
  for (auto& [cookie, sink] : sinks) {
    if (!m_sinks.contains(cookie)) continue;  // unsubscribed by an earlier sink
    // The result is ignored: a failing sink does not keep the event from the later ones.
    sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, arguments.params(), nullptr, nullptr, nullptr);
  }
}

void BrowserEventSource::Close() {
  m_container = nullptr;
  auto sinks = std::move(m_sinks);  // released outside the table
  m_sinks.clear();
}

HRESULT BrowserEventSource::GetConnectionInterface(IID* iid) {
  if (iid == nullptr) return E_POINTER;
  *iid = DIID_DWebBrowserEvents2;
  return S_OK;
}

HRESULT BrowserEventSource::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = m_container;
  if (m_container == nullptr) return E_UNEXPECTED;
  m_container->AddRef();
  return S_OK;
}

HRESULT BrowserEventSource::Advise(IUnknown* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  *cookie = 0;
  if (m_container == nullptr) return CONNECT_E_CANNOTCONNECT;
  com::ComPtr<IDispatch> dispatch;
  if (FAILED(sink->QueryInterface(dispatch.ReleaseAndGetAddressOf()))) return CONNECT_E_CANNOTCONNECT;
  *cookie = m_nextCookie++;
  // Cookies count up from 1, so the map's key order is the order of subscription.
  m_sinks.emplace(*cookie, std::move(dispatch));
  return S_OK;
}

HRESULT BrowserEventSource::Unadvise(DWORD cookie) {
  const auto it = m_sinks.find(cookie);
  if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
  // The reference is dropped on return, after the entry is gone, so a sink that calls back while
  // being released finds the table in order.
  com::ComPtr<IDispatch> released = std::move(it->second);
  m_sinks.erase(it);
  return S_OK;
}

HRESULT BrowserEventSource::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

}  // namespace ombrix::host
