// Enumerators over a snapshot of objects, as IEnumUnknown, IEnumConnections and
// IEnumConnectionPoints: the list is copied when the enumerator is made, so later changes of
// the source do not show; clones share the snapshot and keep their own position. Each
// object given out carries a reference that the caller releases.
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/enum_unknown.h"

namespace ombrix::com {

struct Connection {
  ComPtr<IUnknown> sink;
  DWORD cookie = 0;
};

HRESULT CreateEnumUnknown(std::vector<ComPtr<IUnknown>> objects, IEnumUnknown** enumerator);
HRESULT CreateEnumConnections(std::vector<Connection> connections, IEnumConnections** enumerator);
HRESULT CreateEnumConnectionPoints(std::vector<ComPtr<IConnectionPoint>> points, IEnumConnectionPoints** enumerator);

}  // namespace ombrix::com
