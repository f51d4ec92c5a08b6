// Opaque handle values for objects of one kind: a value is looked up, never dereferenced, so a
// stale or foreign handle is refused. Objects are shared so that a call in progress keeps its
// object alive while another thread closes the handle.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace ombrix::inet {

template <typename Object>
class HandleRegistry {
 public:
  // first distinguishes the kinds' values from each other.
  explicit HandleRegistry(std::uintptr_t first) : m_next(first) {}

  std::uintptr_t Add(std::shared_ptr<Object> object) {
    std::lock_guard lock(m_mutex);
    const std::uintptr_t value = m_next;
    m_next += 4;
    m_objects.emplace(value, std::move(object));
    return value;
  }

  std::shared_ptr<Object> Find(std::uintptr_t value) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(value);
    return it == m_objects.end() ? nullptr : it->second;
  }

  bool Remove(std::uintptr_t value) {
    std::shared_ptr<Object> removed;  // destroyed outside the lock
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(value);
    if (it == m_objects.end()) return false;
    removed = std::move(it->second);
    m_objects.erase(it);
    return true;
  }

 private:
  mutable std::mutex m_mutex;
  std::uintptr_t m_next;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> m_objects;
};

}  // namespace ombrix::inet
