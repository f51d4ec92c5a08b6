/*
 * Keeps bodies in one process-wide map and serves them through the Win32 cache stream calls.
 * Retrieving looks up the address, describes the entry in the caller's buffer and registers the
 * shared body under a handle; reading and unlocking then work from that handle alone. A stream
 * thus no longer depends on the map once it is open.
 */
#include "platform/inet/url_cache.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/base/last_error.h"
#include "platform/inet/handle_registry.h"
#include "platform/inet/wininet.h"

namespace ombrix::inet {
namespace {

class UrlCacheStore {
 public:
  void Store(std::u16string_view url, std::string body) {
    // Allocated before the lock is taken, to keep the locked part short. Replacing an entry swaps
    // the pointer and never alters a string that readers hold.
    auto shared = std::make_shared<const std::string>(std::move(body));
    std::lock_guard lock(m_mutex);
    m_entries[std::u16string(url)] = std::move(shared);
  }

  CachedBody Find(std::u16string_view url) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(std::u16string(url));
    return it == m_entries.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex m_mutex;
  // Keyed by the exact text, so two spellings of one address are two entries.
  std::unordered_map<std::u16string, CachedBody> m_entries;
};

UrlCacheStore& Store() {
  static UrlCacheStore store;
  return store;
}

HandleRegistry<const std::string>& Streams() {
  static HandleRegistry<const std::string> streams(0x5C000000);
  return streams;
}

std::uintptr_t ValueOf(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

void StoreInUrlCache(std::u16string_view url, std::string body) { Store().Store(url, std::move(body)); }

CachedBody FindInUrlCache(std::u16string_view url) { return Store().Find(url); }

}  // namespace ombrix::inet

HANDLE RetrieveUrlCacheEntryStreamW(LPCWSTR url, LPINTERNET_CACHE_ENTRY_INFOW info, LPDWORD infoSize, BOOL, DWORD) {
  using namespace ombrix::inet;
  if (url == nullptr || infoSize == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string address(url);
  const CachedBody body = FindInUrlCache(address);
  if (!body) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const std::size_t urlBytes = (address.size() + 1) * sizeof(WCHAR);
  // The structure and the address share one buffer: 20 characters add 42 bytes, terminator
  // included.
  const DWORD needed = static_cast<DWORD>(sizeof(INTERNET_CACHE_ENTRY_INFOW) + urlBytes);
  // This comes before a handle is made, so a call that only asks for the size leaves nothing to
  // unlock.
  if (info == nullptr || *infoSize < needed) {
    *infoSize = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nullptr;
  }
  *info = INTERNET_CACHE_ENTRY_INFOW{};
  auto* text = reinterpret_cast<WCHAR*>(reinterpret_cast<BYTE*>(info) + sizeof(INTERNET_CACHE_ENTRY_INFOW));
  std::memcpy(text, address.c_str(), urlBytes);
  info->dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOW);
  info->lpszSourceUrlName = text;
  info->CacheEntryType = NORMAL_CACHE_ENTRY;
  info->dwSizeLow = static_cast<DWORD>(body->size() & 0xFFFFFFFFu);
  // Widened first, because shifting a 32-bit size_t by 32 would be undefined.
  info->dwSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(body->size()) >> 32);
  *infoSize = needed;
  return reinterpret_cast<HANDLE>(Streams().Add(body));
}

BOOL ReadUrlCacheEntryStream(HANDLE stream, DWORD location, LPVOID buffer, LPDWORD length, DWORD) {
  using namespace ombrix::inet;
  // This reference keeps the body alive for the whole read, even if another thread unlocks the
  // stream.
  const std::shared_ptr<const std::string> body = Streams().Find(ValueOf(stream));
  if (!body) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (length == nullptr || (buffer == nullptr && *length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Must precede the subtraction below, which would wrap. A location exactly at the end passes and
  // reads 0 bytes successfully.
  if (location > body->size()) {
    SetLastError(ERROR_HANDLE_EOF);
    return FALSE;
  }
  // With 10 bytes stored, location 8 and room for 5, this gives 2.
  const std::size_t count = std::min<std::size_t>(*length, body->size() - location);
  if (count > 0) std::memcpy(buffer, body->data() + location, count);
  *length = static_cast<DWORD>(count);
  return TRUE;
}

BOOL UnlockUrlCacheEntryStream(HANDLE stream, DWORD) {
  if (!ombrix::inet::Streams().Remove(ombrix::inet::ValueOf(stream))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
