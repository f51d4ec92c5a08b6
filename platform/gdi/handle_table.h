// A thread-safe table from opaque handle values to shared objects. Values are never reused
// within a process, so a stale handle can never reach a newer object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace ombrix::gdi {

template <typename Object>
class HandleTable {
 public:
  explicit HandleTable(std::uintptr_t firstValue) : m_next(firstValue) {}

  template <typename Handle>
  Handle add(std::shared_ptr<Object> object) {
    std::lock_guard lock(m_mutex);
    std::uintptr_t value = m_next;
    m_next += 4;
    m_objects.emplace(value, std::move(object));
    return reinterpret_cast<Handle>(value);
  }

  template <typename Handle>
  std::shared_ptr<Object> find(Handle handle) const {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == m_objects.end() ? nullptr : it->second;
  }

  template <typename Handle>
  std::shared_ptr<Object> remove(Handle handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == m_objects.end()) return nullptr;
    auto object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }

 private:
  mutable std::mutex m_mutex;
  std::uintptr_t m_next;
  std::map<std::uintptr_t, std::shared_ptr<Object>> m_objects;
};

}  // namespace ombrix::gdi
