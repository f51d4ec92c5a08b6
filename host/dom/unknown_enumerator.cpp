/*
 * Hands out a fixed list of COM objects from a position that Next and Skip move forward, up to the
 * end of the list, and Reset sets back to the start.
 */
#include "host/dom/unknown_enumerator.h"

#include "host/script/host_com_module.h"

namespace ombrix::dom {

// The position must not be past the end of the list: Skip subtracts it from the size, and the
// unsigned result would wrap.
UnknownEnumerator::UnknownEnumerator(std::vector<com::ComPtr<IUnknown>> objects, std::size_t position)
    : m_objects(std::move(objects)), m_position(position) {}

HRESULT UnknownEnumerator::Create(std::vector<com::ComPtr<IUnknown>> objects, IEnumUnknown** out) {
  return com::ComObject<UnknownEnumerator>::CreateInstance(host::hostComModule(), nullptr, IID_IEnumUnknown,
                                                           reinterpret_cast<void**>(out), std::move(objects));
}

HRESULT UnknownEnumerator::Next(ULONG count, IUnknown** objects, ULONG* fetched) {
  // Without fetched a caller asking for several objects could not tell how many it got; for one
  // object the result code says it.
  if (objects == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
  ULONG given = 0;
  while (given < count && m_position < m_objects.size()) {
    // Detach gives the reference of a temporary copy to the caller, who must release it, while the
    // list keeps its own. With three objects, position 2 and a count of 2, one object is given and
    // the result is S_FALSE.
    objects[given++] = com::ComPtr<IUnknown>(m_objects[m_position++]).Detach();
  }
  if (fetched) *fetched = given;
  return given == count ? S_OK : S_FALSE;
}

HRESULT UnknownEnumerator::Skip(ULONG count) {
  const std::size_t left = m_objects.size() - m_position;
  m_position += std::min<std::size_t>(count, left);
  return count <= left ? S_OK : S_FALSE;
}

HRESULT UnknownEnumerator::Reset() {
  m_position = 0;
  return S_OK;
}

// The list is passed on without being moved, so this enumerator keeps its own; the copy starts at
// the current position and then advances by itself.
HRESULT UnknownEnumerator::Clone(IEnumUnknown** copy) {
  if (copy == nullptr) return E_POINTER;
  return com::ComObject<UnknownEnumerator>::CreateInstance(host::hostComModule(), nullptr, IID_IEnumUnknown,
                                                           reinterpret_cast<void**>(copy), m_objects, m_position);
}

}  // namespace ombrix::dom
