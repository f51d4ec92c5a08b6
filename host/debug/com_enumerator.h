// A COM enumerator over a fixed list of interface pointers (IEnumRemoteDebugApplications,
// IEnumRemoteDebugApplicationThreads, IEnumDebugApplicationNodes and the like): each item
// given out carries a reference; Next answers S_FALSE when it gives fewer than asked.
#pragma once

#include <mutex>
#include <vector>

#include "host/script/host_com_module.h"
#include "platform/com/object.h"

namespace ombrix::host::debug {

// Walks its own copy of the list with a position that the mutex guards together with the items.
// The position must not exceed the item count, because Skip subtracts it from the size unsigned;
// Next and Skip stop at the end to keep that true.
template <class Enumerator, class Item>
class ComEnumerator : public ombrix::com::ComObjectRoot<ombrix::com::FreeThreaded>, public Enumerator {
 public:
  using Interfaces = ombrix::com::InterfaceList<Enumerator>;

  explicit ComEnumerator(std::vector<ombrix::com::ComPtr<Item>> items, std::size_t position = 0)
      : m_items(std::move(items)), m_position(position) {}

  // Clears the output first, so a failed creation leaves null there; on success Detach hands the
  // new object's reference to the caller.
  static HRESULT create(std::vector<ombrix::com::ComPtr<Item>> items, Enumerator** out, std::size_t position = 0) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    ombrix::com::ComPtr<ombrix::com::ComObject<ComEnumerator>> created;
    const HRESULT hr = ombrix::com::ComObject<ComEnumerator>::Create(hostComModule(), &created, std::move(items), position);
    if (FAILED(hr)) return hr;
    *out = created.Detach();
    return S_OK;
  }

  HRESULT Next(ULONG count, Item** items, ULONG* fetched) override {
    // The count given may be dropped only when at most one item is asked for, since the return
    // code then tells it.
    if (items == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    std::lock_guard lock(m_mutex);
    ULONG given = 0;
    while (given < count && m_position < m_items.size()) m_items[m_position++].CopyTo(&items[given++]);
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    std::lock_guard lock(m_mutex);
    const std::size_t left = m_items.size() - m_position;
    // Stops at the end: with five items at position 3, Skip(4) moves to 5 and returns S_FALSE.
    m_position += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    std::lock_guard lock(m_mutex);
    m_position = 0;
    return S_OK;
  }
  // The copy starts at the current position and then moves independently; the lock keeps list and
  // position consistent while they are copied.
  HRESULT Clone(Enumerator** copy) override {
    std::lock_guard lock(m_mutex);
    return create(m_items, copy, m_position);
  }

 private:
  std::mutex m_mutex;
  std::vector<ombrix::com::ComPtr<Item>> m_items;
  std::size_t m_position;
};

}  // namespace ombrix::host::debug
