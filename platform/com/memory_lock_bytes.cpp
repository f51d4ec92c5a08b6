// CreateILockBytesOnHGlobal: lock bytes over a growable byte array of their own.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/platform_module.h"
#include "platform/com/storage.h"

namespace ombrix::com {
namespace {

// Each call carries its own offset, so the object keeps no position: reads, writes and size
// changes work directly on one vector, whose size is the length of the lock bytes. The reference
// count is the plain apartment one and no method takes a lock, so calls must not run concurrently.
class MemoryLockBytes : public ComObjectRoot<ApartmentThreaded>, public ILockBytes {
 public:
  using Interfaces = InterfaceList<ILockBytes>;
  static constexpr bool kAggregatable = false;

  HRESULT ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG size, ULONG* read) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    // An offset at or past the end leaves 0 available instead of wrapping the unsigned
    // subtraction, and the read still answers S_OK. With 10 bytes held, offset 8 and size 5 copy
    // 2.
    const ULONGLONG available = offset.QuadPart < m_bytes.size() ? m_bytes.size() - offset.QuadPart : 0;
    const auto count = static_cast<ULONG>(std::min<ULONGLONG>(available, size));
    if (count) std::memcpy(buffer, m_bytes.data() + offset.QuadPart, count);
    if (read) *read = count;
    return S_OK;
  }

  HRESULT WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG size, ULONG* written) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    if (written) *written = 0;
    // The limit is compared by subtraction because offset + size could wrap for a huge offset and
    // pass as a small end.
    if (offset.QuadPart > m_bytes.max_size() - size) return STG_E_INSUFFICIENTMEMORY;
    const ULONGLONG end = offset.QuadPart + size;
    // Growth fills any gap with zeros: 4 bytes written at offset 10 of an empty array make it 14
    // long, the first 10 zero.
    if (end > m_bytes.size() && FAILED(Resize(end))) return STG_E_INSUFFICIENTMEMORY;
    if (size) std::memcpy(m_bytes.data() + offset.QuadPart, buffer, size);
    if (written) *written = size;
    return S_OK;
  }

  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(ULARGE_INTEGER size) override { return Resize(size.QuadPart); }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_LOCKBYTES;
    stat->cbSize.QuadPart = m_bytes.size();
    return S_OK;
  }

 private:
  HRESULT Resize(ULONGLONG size) {
    // An excessive length makes vector::resize throw std::length_error, which the handler below
    // does not catch, so it is refused first.
    if (size > m_bytes.max_size()) return STG_E_INSUFFICIENTMEMORY;
    try {
      m_bytes.resize(size);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  std::vector<BYTE> m_bytes;
};

}  // namespace
}  // namespace ombrix::com

HRESULT CreateILockBytesOnHGlobal(HGLOBAL block, BOOL, ILockBytes** lockBytes) {
  if (!lockBytes) return E_INVALIDARG;
  *lockBytes = nullptr;
  if (block) return E_INVALIDARG;
  using namespace ombrix::com;
  return ComObject<MemoryLockBytes>::CreateInstance(PlatformModule(), nullptr, IID_ILockBytes,
                                                    reinterpret_cast<void**>(lockBytes));
}
