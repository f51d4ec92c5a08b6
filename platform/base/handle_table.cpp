#include "platform/base/handle_table.h"

#include <mutex>
#include <unordered_map>

namespace ombrix::kernel {

namespace {

class HandleTable {
 public:
  HANDLE Insert(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(m_mutex);
    // Multiples of four, like the real handle values; never zero and never a pseudo handle.
    m_last += 4;
    m_objects.emplace(m_last, std::move(object));
    return reinterpret_cast<HANDLE>(m_last);
  }

  std::shared_ptr<KernelObject> Find(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    return it == m_objects.end() ? nullptr : it->second;
  }

  std::size_t Count() {
    std::lock_guard lock(m_mutex);
    return m_objects.size();
  }

  std::shared_ptr<KernelObject> Remove(HANDLE handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == m_objects.end()) return nullptr;
    auto object = std::move(it->second);
    m_objects.erase(it);
    return object;
  }

 private:
  std::mutex m_mutex;
  ULONG_PTR m_last = 0;
  std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> m_objects;
};

// Never destroyed: threads that end while the process exits (after main has returned) still
// close their handles, as a process's threads do until it is gone.
HandleTable& Table() {
  static HandleTable* const table = new HandleTable;
  return *table;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) { return Table().Insert(std::move(object)); }

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) { return Table().Find(handle); }

std::size_t OpenHandleCount() { return Table().Count(); }

bool RemoveHandle(HANDLE handle) {
  // The object may be destroyed here, outside the table's lock.
  return Table().Remove(handle) != nullptr;
}

}  // namespace ombrix::kernel
