/*
 * Keeps every live global memory block in one mutex-guarded table, keyed by the handle's numeric
 * value. GlobalAlloc builds a Block and hands it to the table; the lock, unlock and size calls
 * look it up and act on it under the mutex; GlobalFree takes it out.
 */
#include "platform/base/global_memory.h"

#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

using ombrix::kernel::FailWith;

// size is the size requested, which can be 0 although one byte is allocated. locks is counted for
// moveable blocks only.
struct Block {
  std::unique_ptr<std::byte[]> data;
  SIZE_T size = 0;
  bool moveable = false;
  UINT locks = 0;
};

class BlockTable {
 public:
  HGLOBAL Insert(Block block) {
    std::lock_guard lock(m_mutex);
    // The address is read before the block is moved into the map; moving the unique_ptr does not
    // change it.
    ULONG_PTR key = reinterpret_cast<ULONG_PTR>(block.data.get());
    if (block.moveable) {
      // Odd values, never an address the allocator gives out, never reused.
      m_nextMoveable += 2;
      // The counter starts at 1 and is raised before use, so the first moveable handles are 3, 5
      // and 7.
      key = m_nextMoveable;
    }
    m_blocks.emplace(key, std::move(block));
    return reinterpret_cast<HGLOBAL>(key);
  }

  template <class F>
  auto With(HGLOBAL handle, F&& action) -> decltype(action(std::declval<Block*>())) {
    // The action runs with the mutex held and must not call back into the table, which would
    // deadlock. It receives nullptr for an unknown handle.
    std::lock_guard lock(m_mutex);
    auto it = m_blocks.find(reinterpret_cast<ULONG_PTR>(handle));
    return action(it == m_blocks.end() ? nullptr : &it->second);
  }

  bool Remove(HGLOBAL handle) {
    // Declared before the lock guard and so destroyed after it: the memory is released outside the
    // mutex. By then the entry is gone, so a reused address cannot collide with the old key.
    std::unique_ptr<std::byte[]> freed;
    std::lock_guard lock(m_mutex);
    auto it = m_blocks.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == m_blocks.end()) return false;
    freed = std::move(it->second.data);
    m_blocks.erase(it);
    return true;
  }

 private:
  std::mutex m_mutex;
  ULONG_PTR m_nextMoveable = 1;
  std::unordered_map<ULONG_PTR, Block> m_blocks;
};

BlockTable& Blocks() {
  static BlockTable table;
  return table;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  if (uFlags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) return FailWith<HGLOBAL>(ERROR_INVALID_PARAMETER, nullptr);
  Block block;
  block.size = dwBytes;
  block.moveable = (uFlags & GMEM_MOVEABLE) != 0;
  // At least one byte, so that every block has an address of its own.
  const SIZE_T allocated = dwBytes ? dwBytes : 1;
  // The trailing parentheses zero the array; without them its contents are indeterminate.
  block.data.reset((uFlags & GMEM_ZEROINIT) ? new (std::nothrow) std::byte[allocated]()
                                            : new (std::nothrow) std::byte[allocated]);
  if (!block.data) return FailWith<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  return Blocks().Insert(std::move(block));
}

LPVOID GlobalLock(HGLOBAL hMem) {
  return Blocks().With(hMem, [](Block* block) -> LPVOID {
    if (!block) return FailWith<LPVOID>(ERROR_INVALID_HANDLE, nullptr);
    if (block->moveable) ++block->locks;
    return block->data.get();
  });
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  return Blocks().With(hMem, [](Block* block) -> BOOL {
    if (!block) return FailWith<BOOL>(ERROR_INVALID_HANDLE, FALSE);
    if (!block->moveable || block->locks == 0) return FailWith<BOOL>(ERROR_NOT_LOCKED, FALSE);
    if (--block->locks > 0) return TRUE;
    // FALSE here is not a failure. After two locks, the first unlock returns TRUE, the second
    // FALSE with ERROR_SUCCESS, and a third FALSE with ERROR_NOT_LOCKED.
    return FailWith<BOOL>(ERROR_SUCCESS, FALSE);
  });
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  return Blocks().With(hMem, [](Block* block) -> SIZE_T { return block ? block->size : FailWith<SIZE_T>(ERROR_INVALID_HANDLE, 0); });
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!Blocks().Remove(hMem)) return FailWith<HGLOBAL>(ERROR_INVALID_HANDLE, hMem);
  return nullptr;
}
