/*
 * Hands out lists of COM objects through the standard enumerator interfaces, using one template
 * for the three kinds. Each Create function moves its vector into a shared, constant snapshot and
 * starts an enumerator at position 0. Because the items never change, a clone needs only another
 * reference to the snapshot and a copy of the position.
 */
#include "platform/com/enumerators.h"

#include <memory>

#include "platform/com/object.h"
#include "platform/com/platform_module.h"

namespace ombrix::com {
namespace {

// Gives the caller a reference of its own, so an item outlives the enumerator if the caller keeps
// it.
template <class T>
T* CopyOut(const ComPtr<T>& stored) {
  T* out = nullptr;
  stored.CopyTo(&out);
  return out;
}

CONNECTDATA CopyOut(const Connection& stored) { return CONNECTDATA{CopyOut(stored.sink), stored.cookie}; }

template <class EnumInterface, class Element, class Stored>
class SnapshotEnumerator : public ComObjectRoot<ApartmentThreaded>, public EnumInterface {
 public:
  using Interfaces = InterfaceList<EnumInterface>;
  // Matches Make, which passes no outer object.
  static constexpr bool kAggregatable = false;
  using Items = std::shared_ptr<const std::vector<Stored>>;

  SnapshotEnumerator(Items items, std::size_t position) : m_items(std::move(items)), m_position(position) {}

  HRESULT Next(ULONG count, Element* out, ULONG* fetched) override {
    // fetched may be null only when one element is asked for, because S_OK or S_FALSE then already
    // tells whether it came.
    if (!out || (count != 1 && !fetched)) return E_POINTER;
    ULONG given = 0;
    for (; given < count && m_position < m_items->size(); ++given) out[given] = CopyOut((*m_items)[m_position++]);
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }

  HRESULT Skip(ULONG count) override {
    // Comparing with what is left keeps the position from passing the end. With 5 items at
    // position 3, Skip(4) moves to 5 and answers S_FALSE.
    const std::size_t left = m_items->size() - m_position;
    m_position += std::min<std::size_t>(left, count);
    return count <= left ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    m_position = 0;
    return S_OK;
  }

  HRESULT Clone(EnumInterface** copy) override {
    if (!copy) return E_POINTER;
    // The clone continues from the current position, not from the start.
    return Make(m_items, m_position, copy);
  }

  static HRESULT Make(Items items, std::size_t position, EnumInterface** enumerator) {
    return ComObject<SnapshotEnumerator>::CreateInstance(PlatformModule(), nullptr, IidOf<EnumInterface>(),
                                                         reinterpret_cast<void**>(enumerator), std::move(items),
                                                         position);
  }

 private:
  Items m_items;
  std::size_t m_position;
};

template <class EnumInterface, class Element, class Stored>
HRESULT CreateSnapshot(std::vector<Stored> items, EnumInterface** enumerator) {
  // Stored is deduced from the vector, so callers name only the interface and the element it
  // returns.
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  std::shared_ptr<const std::vector<Stored>> snapshot;
  try {
    snapshot = std::make_shared<const std::vector<Stored>>(std::move(items));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return SnapshotEnumerator<EnumInterface, Element, Stored>::Make(std::move(snapshot), 0, enumerator);
}

}  // namespace

HRESULT CreateEnumUnknown(std::vector<ComPtr<IUnknown>> objects, IEnumUnknown** enumerator) {
  return CreateSnapshot<IEnumUnknown, IUnknown*>(std::move(objects), enumerator);
}

HRESULT CreateEnumConnections(std::vector<Connection> connections, IEnumConnections** enumerator) {
  return CreateSnapshot<IEnumConnections, CONNECTDATA>(std::move(connections), enumerator);
}

HRESULT CreateEnumConnectionPoints(std::vector<ComPtr<IConnectionPoint>> points, IEnumConnectionPoints** enumerator) {
  return CreateSnapshot<IEnumConnectionPoints, IConnectionPoint*>(std::move(points), enumerator);
}

}  // namespace ombrix::com
