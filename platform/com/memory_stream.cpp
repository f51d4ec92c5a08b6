// SHCreateMemStream: an IStream over a growable byte buffer. Clones share the bytes and
// keep their own positions.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/platform_module.h"
#include "platform/com/stream.h"

namespace ombrix::com {
namespace {

// The bytes sit behind a shared pointer and the position in the object itself, so a write or
// SetSize through one clone is seen by the others while their positions stay put. The position may
// lie past the end. Neither the vector nor the plain reference count is guarded, so a stream and
// its clones must not be used concurrently.
class MemoryStream : public ComObjectRoot<ApartmentThreaded>, public IStream {
 public:
  using Interfaces = InterfaceList<ISequentialStream, IStream>;
  static constexpr bool kAggregatable = false;

  MemoryStream(std::shared_ptr<std::vector<BYTE>> bytes, ULONGLONG position)
      : m_bytes(std::move(bytes)), m_position(position) {}

  HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    // A position past the end, left by Seek or by a shrink through a clone, counts as 0 available
    // instead of wrapping.
    const ULONGLONG available = m_position < m_bytes->size() ? m_bytes->size() - m_position : 0;
    const auto count = static_cast<ULONG>(std::min<ULONGLONG>(available, size));
    if (count) std::memcpy(buffer, m_bytes->data() + m_position, count);
    m_position += count;
    if (read) *read = count;
    // A short read is a success with S_FALSE: at position 8 of 10 bytes, asking for 5 copies 2 and
    // moves to 10.
    return count == size ? S_OK : S_FALSE;
  }

  HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
    if (!buffer && size) return STG_E_INVALIDPOINTER;
    if (written) *written = 0;
    const ULONGLONG end = m_position + size;
    if (end > m_bytes->max_size()) return STG_E_INSUFFICIENTMEMORY;
    try {
      // The vector only grows here, so overwriting inside it keeps the tail. Growth from a
      // position past the end fills the gap with zeros. The position moves only after the copy, so
      // a failed write leaves it unchanged.
      if (end > m_bytes->size()) m_bytes->resize(end);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    if (size) std::memcpy(m_bytes->data() + m_position, buffer, size);
    m_position = end;
    if (written) *written = size;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(m_position); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(m_bytes->size()); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // The base is never negative, so adding a negative move cannot overflow; a positive move is
    // tested by subtraction because the sum could. With 10 bytes, STREAM_SEEK_END and -4 give 6,
    // while -11 is refused and the position stays. Going past the end is allowed.
    if ((move.QuadPart < 0 && base + move.QuadPart < 0) ||
        (move.QuadPart > 0 && base > std::numeric_limits<LONGLONG>::max() - move.QuadPart))
      return STG_E_INVALIDFUNCTION;
    m_position = static_cast<ULONGLONG>(base + move.QuadPart);
    if (newPosition) newPosition->QuadPart = m_position;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > m_bytes->max_size()) return STG_E_INSUFFICIENTMEMORY;
    try {
      // The position is not adjusted, here or in clones. After a shrink below it, Read yields 0
      // bytes.
      m_bytes->resize(size.QuadPart);
    } catch (const std::bad_alloc&) {
      return STG_E_INSUFFICIENTMEMORY;
    }
    return S_OK;
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDPOINTER;
    const ULONGLONG available = m_position < m_bytes->size() ? m_bytes->size() - m_position : 0;
    // Write takes a 32-bit size, so one call copies at most 0xFFFFFFFF bytes, however large the
    // request.
    const auto count = static_cast<ULONG>(std::min<ULONGLONG>({available, size.QuadPart, 0xFFFFFFFFu}));
    ULONG done = 0;
    HRESULT hr = target->Write(m_bytes->data() + m_position, count, &done);
    m_position += count;
    if (read) read->QuadPart = count;
    if (written) written->QuadPart = done;
    return hr;
  }

  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = m_bytes->size();
    return S_OK;
  }

  HRESULT Clone(IStream** copy) override {
    if (!copy) return STG_E_INVALIDPOINTER;
    // Passing m_bytes copies the shared pointer, not the bytes. The clone starts at this stream's
    // current position.
    return ComObject<MemoryStream>::CreateInstance(PlatformModule(), nullptr, IID_IStream,
                                                   reinterpret_cast<void**>(copy), m_bytes, m_position);
  }

 private:
  std::shared_ptr<std::vector<BYTE>> m_bytes;
  ULONGLONG m_position;
};

}  // namespace
}  // namespace ombrix::com

IStream* SHCreateMemStream(const BYTE* data, UINT size) {
  using namespace ombrix::com;
  std::shared_ptr<std::vector<BYTE>> bytes;
  try {
    bytes = std::make_shared<std::vector<BYTE>>();
    // Null data gives an empty stream whatever size says.
    if (data) bytes->assign(data, data + size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  IStream* stream = nullptr;
  // CreateInstance leaves the pointer null when it fails, so its result needs no check. On success
  // the caller owns the one reference.
  ComObject<MemoryStream>::CreateInstance(PlatformModule(), nullptr, IID_IStream, reinterpret_cast<void**>(&stream),
                                          std::move(bytes), ULONGLONG{0});
  return stream;
}
