// The engine's allocation functions for one heap: each block carries its size, so that the
// heap's total is known and a request that would take it past the limit fails.
#pragma once

#include <cstddef>

namespace ombrix::host::script {

class CountedAllocator {
 public:
  explicit CountedAllocator(std::size_t limit) : m_limit(limit) {}

  std::size_t used() const { return m_used; }

  // As malloc, realloc and free; nothing (and no change) when the limit would be passed.
  void* allocate(std::size_t size);
  void* reallocate(void* block, std::size_t size);
  void release(void* block);

 private:
  bool fits(std::size_t more) const { return more <= m_limit && m_used <= m_limit - more; }

  std::size_t m_limit;
  std::size_t m_used = 0;
};

}  // namespace ombrix::host::script
