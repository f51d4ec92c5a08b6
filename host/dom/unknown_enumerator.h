// IEnumUnknown over a fixed list of objects (a document's frames).
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/enum_unknown.h"
#include "platform/com/object.h"

namespace ombrix::dom {

// Holds a reference to each object for as long as the enumerator lives, so the list stays as it
// was at creation whatever happens to its source. Each enumerator has its own list and position,
// and so a clone can be advanced without moving the original.
class UnknownEnumerator : public com::ComObjectRoot<com::ApartmentThreaded>, public IEnumUnknown {
 public:
  using Interfaces = com::InterfaceList<IEnumUnknown>;

  UnknownEnumerator(std::vector<com::ComPtr<IUnknown>> objects, std::size_t position = 0);

  static HRESULT Create(std::vector<com::ComPtr<IUnknown>> objects, IEnumUnknown** out);

  HRESULT Next(ULONG count, IUnknown** objects, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumUnknown** copy) override;

 private:
  std::vector<com::ComPtr<IUnknown>> m_objects;
  std::size_t m_position;
};

}  // namespace ombrix::dom
