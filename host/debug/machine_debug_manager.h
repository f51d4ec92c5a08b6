// The machine debug manager: the registry of script applications (here, the applications
// that script hosts add, and this process's own application while it has a heap), with a
// connection point for IMachineDebugManagerEvents. Events reach the sinks in order, on a
// service thread of their own.
#pragma once

#include <vector>

#include "host/debug/event_connection_point.h"
#include "platform/com/object.h"
#include "platform/interfaces/activdbg.h"

namespace ombrix::host::debug {

class MachineDebugManager : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>,
                            public IMachineDebugManager,
                            public IConnectionPointContainer {
 public:
  using Interfaces = ombrix::com::InterfaceList<IMachineDebugManager, IConnectionPointContainer>;

  static MachineDebugManager& instance();
  // What a creation of the manager's class answers (CLSID_MachineDebugManager).
  static HRESULT createInstance(IUnknown* outer, REFIID iid, void** object);

  MachineDebugManager();
  ~MachineDebugManager();
  HRESULT FinalConstruct();

  // This process's application has its first heap (true) or has lost its last one.
  void processApplicationChanged(IRemoteDebugApplication* application, bool present);

  HRESULT AddApplication(IRemoteDebugApplication* application, DWORD* cookie) override;
  HRESULT RemoveApplication(DWORD cookie) override;
  HRESULT EnumApplications(IEnumRemoteDebugApplications** applications) override;
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  void fire(bool added, ombrix::com::ComPtr<IRemoteDebugApplication> application, DWORD cookie);

  std::mutex m_mutex;
  std::vector<std::pair<DWORD, ombrix::com::ComPtr<IRemoteDebugApplication>>> m_applications;
  DWORD m_nextCookie = 2;
  static constexpr DWORD kProcessCookie = 1;
  ombrix::com::ComPtr<ombrix::com::ComObject<EventConnectionPoint<IMachineDebugManagerEvents>>> m_events;
};

}  // namespace ombrix::host::debug
