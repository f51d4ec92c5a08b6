/*
 * Allocates, measures and frees length-prefixed strings. The allocating functions end in
 * AllocateBytes, which answers a pointer just past the prefix; BlockOf steps back over it to reach
 * the malloc block. Only pointers made here may therefore be measured or freed here. For two
 * characters the block is 4 + 4 + 4 = 12 bytes with a prefix of 4.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace ombrix::com {
namespace {

constexpr std::size_t kPrefixBytes = sizeof(DWORD);

BYTE* BlockOf(BSTR string) { return reinterpret_cast<BYTE*>(string) - kPrefixBytes; }

// One block: the byte length, the bytes, and a two-byte NUL (a whole character after an
// odd byte count too).
BSTR AllocateBytes(const void* source, UINT byteLength) {
  // Keeps the sum of prefix, data and terminator within a UINT.
  if (byteLength > std::numeric_limits<UINT>::max() - kPrefixBytes - sizeof(OLECHAR) * 2) return nullptr;
  auto* block = static_cast<BYTE*>(std::malloc(kPrefixBytes + byteLength + sizeof(OLECHAR) * 2));
  if (!block) return nullptr;
  const DWORD prefix = byteLength;
  std::memcpy(block, &prefix, kPrefixBytes);
  BYTE* data = block + kPrefixBytes;
  if (source) {
    std::memcpy(data, source, byteLength);
  } else {
    std::memset(data, 0, byteLength);
  }
  // Four zero bytes: after 3 data bytes, the first completes the second character and the next two
  // form a whole NUL.
  std::memset(data + byteLength, 0, sizeof(OLECHAR) * 2);
  return reinterpret_cast<BSTR>(data);
}

}  // namespace
}  // namespace ombrix::com

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::u16string_view(text).size()));
}

BSTR SysAllocStringLen(LPCOLESTR text, UINT length) {
  // Checked before multiplying, as the byte count could otherwise wrap to a small value.
  if (length > std::numeric_limits<UINT>::max() / sizeof(OLECHAR)) return nullptr;
  return ombrix::com::AllocateBytes(text, static_cast<UINT>(length * sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT byteLength) { return ombrix::com::AllocateBytes(bytes, byteLength); }

INT SysReAllocString(BSTR* string, LPCOLESTR text) {
  if (!string) return FALSE;
  return SysReAllocStringLen(string, text, text ? static_cast<UINT>(std::u16string_view(text).size()) : 0);
}

INT SysReAllocStringLen(BSTR* string, LPCOLESTR text, UINT length) {
  if (!string) return FALSE;
  BSTR replacement = SysAllocStringLen(text, length);
  if (!replacement) return FALSE;
  // The old string is freed only after the copy is made, because text may point into it; when
  // allocation fails, *string keeps its old value.
  SysFreeString(*string);
  *string = replacement;
  return TRUE;
}

void SysFreeString(BSTR string) {
  if (string) std::free(ombrix::com::BlockOf(string));
}

UINT SysStringByteLen(BSTR string) {
  if (!string) return 0;
  DWORD prefix = 0;
  std::memcpy(&prefix, ombrix::com::BlockOf(string), sizeof(prefix));
  return prefix;
}

// Division drops an odd last byte: 5 bytes count as 2 characters.
UINT SysStringLen(BSTR string) { return SysStringByteLen(string) / sizeof(OLECHAR); }
