/*
 * Serves a heap's allocations from malloc and keeps their running total in m_used, which counts
 * the requested bytes without the headers. The size written before a block is read back when it is
 * resized or released, so only pointers handed out here may come back.
 */
#include "host/script/counted_allocator.h"

#include <cstdlib>

namespace ombrix::host::script {
namespace {

// The size sits in front of the block, in a header that keeps the block's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

std::size_t& sizeOf(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader); }
void* blockOf(void* raw) { return static_cast<char*>(raw) + kHeader; }
void* rawOf(void* block) { return static_cast<char*>(block) - kHeader; }

}  // namespace

void* CountedAllocator::allocate(std::size_t size) {
  if (size == 0 || !fits(size)) return nullptr;
  void* raw = std::malloc(kHeader + size);
  if (raw == nullptr) return nullptr;
  m_used += size;
  void* block = blockOf(raw);
  sizeOf(block) = size;
  return block;
}

void* CountedAllocator::reallocate(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size);
  if (size == 0) {
    release(block);
    return nullptr;
  }
  const std::size_t old = sizeOf(block);
  // Only growth is checked: going from 100 to 160 bytes needs room for 60. On failure the old
  // block and the total stay as they were.
  if (size > old && !fits(size - old)) return nullptr;
  void* raw = std::realloc(rawOf(block), kHeader + size);
  if (raw == nullptr) return nullptr;
  m_used = m_used - old + size;
  void* moved = blockOf(raw);
  sizeOf(moved) = size;
  return moved;
}

void CountedAllocator::release(void* block) {
  if (block == nullptr) return;
  m_used -= sizeOf(block);
  std::free(rawOf(block));
}

}  // namespace ombrix::host::script
