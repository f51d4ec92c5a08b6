// Sessions and URL handles of the WinInet calls. A URL handle holds the whole body, fetched
// when it is opened, and reads advance through it.
#include <cstring>
#include <variant>

#include "platform/base/last_error.h"
#include "platform/inet/handle_registry.h"
#include "platform/inet/session_defaults.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_cache.h"
#include "platform/inet/url_fetch.h"
#include "platform/inet/wininet.h"

namespace ombrix::inet {
namespace {

// What InternetOpenW creates. The mutex guards settings, which option calls may change while
// another thread opens a URL.
struct Session {
  std::mutex mutex;
  FetchSettings settings;
};

// An opened URL. result is filled before the handle is registered and not changed afterwards, so
// the mutex is needed only for position, which never passes the end of the body.
struct UrlFile {
  std::mutex mutex;
  FetchResult result;
  std::size_t position = 0;
};

using InternetObject = std::variant<Session, UrlFile>;

// The first handle is 0x4E000000 and later ones follow in steps of 4. Sessions and URL files share
// this registry, so the kind is checked separately by As.
HandleRegistry<InternetObject>& Handles() {
  static HandleRegistry<InternetObject> handles(0x4E000000);
  return handles;
}

// The caller must keep the returned pointer in a local variable while it uses what As gives: it
// keeps the object alive if another thread closes the handle.
std::shared_ptr<InternetObject> Find(HINTERNET handle) {
  std::shared_ptr<InternetObject> object = Handles().Find(reinterpret_cast<std::uintptr_t>(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// Gives the object as the wanted kind, or null with the error for a wrong handle type. A null
// object sets no error here, so the one that Find has set remains.
template <typename Kind>
Kind* As(const std::shared_ptr<InternetObject>& object) {
  Kind* kind = object ? std::get_if<Kind>(object.get()) : nullptr;
  if (object && !kind) SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  return kind;
}

HINTERNET Register(std::shared_ptr<InternetObject> object) {
  return reinterpret_cast<HINTERNET>(Handles().Add(std::move(object)));
}

// Gives the setting behind an option, or null for an option not kept here. The pointer leads into
// the session, so the caller holds its mutex while using it. Receive and send share one setting:
// changing either changes both.
std::chrono::milliseconds* TimeoutOption(Session& session, DWORD option) {
  switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
      return &session.settings.connectTimeout;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_SEND_TIMEOUT:
      return &session.settings.totalTimeout;
    default:
      return nullptr;
  }
}

// Copies text (with its NUL) into a byte-sized buffer, or reports the bytes needed.
BOOL CopyText(const std::u16string& text, LPVOID buffer, LPDWORD bufferLength) {
  // Sizes are in bytes. "404" needs (3 + 1) * 2 = 8 with its NUL, which is what a short buffer
  // reports; on success the length excludes the NUL and is 6. bufferLength must not be null here.
  const DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, text.c_str(), needed);
  *bufferLength = needed - sizeof(WCHAR);
  return TRUE;
}

}  // namespace
}  // namespace ombrix::inet

using namespace ombrix::inet;

HINTERNET InternetOpenW(LPCWSTR, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD) {
  // The variant is built in place because a Session holds a mutex and can be neither copied nor
  // moved.
  auto object = std::make_shared<InternetObject>(std::in_place_type<Session>);
  std::get<Session>(*object).settings = SessionDefaults(accessType, proxy, proxyBypass);
  return Register(std::move(object));
}

// Fetches the whole body before it returns, so the caller waits for the transfer here and later
// reads only copy from memory.
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR, DWORD, DWORD flags, DWORD_PTR) {
  const std::shared_ptr<InternetObject> object = Find(session);
  Session* owner = As<Session>(object);
  if (owner == nullptr) return nullptr;
  if (url == nullptr || *url == 0) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  FetchSettings settings;
  {
    // The settings are copied under the lock and the fetch runs without it, so a slow transfer
    // does not hold up option calls. Options set from now on affect later opens only.
    std::lock_guard lock(owner->mutex);
    settings = owner->settings;
  }
  auto file = std::make_shared<InternetObject>(std::in_place_type<UrlFile>);
  UrlFile& transfer = std::get<UrlFile>(*file);
  transfer.result = Fetch(ombrix::WideToUtf8(url), settings);
  // A failed fetch leaves no handle to close: the object was never registered and goes away on
  // return.
  if (transfer.result.error != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(transfer.result.error));
    return nullptr;
  }
  // The body is offered to the cache unless the caller's flag or the response's own noStore
  // forbids it.
  if (!(flags & INTERNET_FLAG_NO_CACHE_WRITE) && !transfer.result.noStore) StoreInUrlCache(url, transfer.result.body);
  return Register(std::move(file));
}

// Copies the next part of the body. With 10 bytes in the body and position 8, a request for 4
// gives 2, and the next gives 0. Success with 0 bytes read is how a caller sees the end.
BOOL InternetReadFile(HINTERNET handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  const std::shared_ptr<InternetObject> object = Find(handle);
  UrlFile* file = As<UrlFile>(object);
  if (file == nullptr) return FALSE;
  if (bytesRead == nullptr || (buffer == nullptr && bytesToRead > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Makes taking the bytes and advancing one step, so two threads reading one handle get different
  // parts.
  std::lock_guard lock(file->mutex);
  const std::string& body = file->result.body;
  const std::size_t count = std::min<std::size_t>(bytesToRead, body.size() - file->position);
  // With nothing to copy the buffer may be null, so memcpy is not called.
  if (count > 0) std::memcpy(buffer, body.data() + file->position, count);
  file->position += count;
  *bytesRead = static_cast<DWORD>(count);
  return TRUE;
}

// Serves both kinds of handle. Closing a session does not disturb its open URL handles, which hold
// their own results and no link to the session.
BOOL InternetCloseHandle(HINTERNET handle) {
  if (!Handles().Remove(reinterpret_cast<std::uintptr_t>(handle))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  const std::shared_ptr<InternetObject> object = Find(handle);
  Session* session = As<Session>(object);
  if (session == nullptr) return FALSE;
  std::lock_guard lock(session->mutex);
  std::chrono::milliseconds* timeout = TimeoutOption(*session, option);
  // The option is checked before the buffer, so an unknown option is reported as such even with a
  // wrong length.
  if (timeout == nullptr) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  // The value is a DWORD of milliseconds and its length must match exactly, while the query below
  // also accepts a larger buffer.
  if (buffer == nullptr || bufferLength != sizeof(DWORD)) {
    SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
    return FALSE;
  }
  *timeout = std::chrono::milliseconds(*static_cast<const DWORD*>(buffer));
  return TRUE;
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength) {
  const std::shared_ptr<InternetObject> object = Find(handle);
  Session* session = As<Session>(object);
  if (session == nullptr) return FALSE;
  std::lock_guard lock(session->mutex);
  const std::chrono::milliseconds* timeout = TimeoutOption(*session, option);
  if (timeout == nullptr) {
    SetLastError(ERROR_INTERNET_INVALID_OPTION);
    return FALSE;
  }
  // When a length pointer is given, the size needed is reported even without a buffer, so a caller
  // can ask for it first.
  if (bufferLength == nullptr || buffer == nullptr || *bufferLength < sizeof(DWORD)) {
    if (bufferLength) *bufferLength = sizeof(DWORD);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(buffer) = static_cast<DWORD>(timeout->count());
  *bufferLength = sizeof(DWORD);
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD) {
  const std::shared_ptr<InternetObject> object = Find(request);
  UrlFile* file = As<UrlFile>(object);
  if (file == nullptr) return FALSE;
  if (bufferLength == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Read without the file's mutex, because result no longer changes once the handle exists.
  const FetchResult& result = file->result;
  // The low 16 bits choose the item; the bits above them are modifiers, such as the one asking for
  // a number instead of text.
  switch (infoLevel & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE:
      if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
        if (buffer == nullptr || *bufferLength < sizeof(DWORD)) {
          *bufferLength = sizeof(DWORD);
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return FALSE;
        }
        *static_cast<DWORD*>(buffer) = static_cast<DWORD>(result.status);
        *bufferLength = sizeof(DWORD);
        return TRUE;
      }
      return CopyText(ombrix::Utf8ToWide(std::to_string(result.status)), buffer, bufferLength);
    case HTTP_QUERY_CONTENT_TYPE:
      // A response without a content type is reported as a missing header, not as empty text.
      if (result.contentType.empty()) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      return CopyText(ombrix::Utf8ToWide(result.contentType), buffer, bufferLength);
    default:
      SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
      return FALSE;
  }
}
