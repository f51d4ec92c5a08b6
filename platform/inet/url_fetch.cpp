#include "platform/inet/url_fetch.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/inet/cookie_store.h"
#include "platform/inet/wininet.h"

namespace ombrix::inet {
namespace {

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// One handle per thread, used for each of the thread's transfers in turn: the handle keeps
// its connections open and its DNS answers, so that many resources from one server share a
// connection instead of opening one each. Its options are reset before every transfer; no
// handle is ever used by two threads. A forked child leaves the inherited handle alone: its
// connections are the parent's, and closing them politely would write into them.
class ThreadTransfers {
 public:
  CURL* Handle() {
    if (m_owner != getpid()) {
      static_cast<void>(m_handle.release());
      m_handle.reset(curl_easy_init());
      m_owner = getpid();
    }
    if (m_handle) curl_easy_reset(m_handle.get());
    return m_handle.get();
  }

 private:
  pid_t m_owner = 0;
  std::unique_ptr<CURL, CurlDeleter> m_handle;
};

int CheckCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return (*static_cast<const std::function<bool()>*>(user))() ? 1 : 0;
}

// The thread's handle keeps its options between transfers: the progress check is set or cleared each time.
void SetCancelCheck(CURL* handle, const FetchSettings& settings) {
  const bool checked = static_cast<bool>(settings.cancelled);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, checked ? 0L : 1L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, checked ? CheckCancelled : nullptr);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, checked ? &settings.cancelled : nullptr);
}

CURL* ThreadHandle() {
  thread_local ThreadTransfers transfers;
  return transfers.Handle();
}

struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflow = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->limit) {
    sink->overflow = true;
    return 0;
  }
  sink->body->append(data, bytes);
  return bytes;
}

LONG ErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_ABORTED_BY_CALLBACK:
      return ERROR_INTERNET_OPERATION_CANCELLED;
    case CURLE_FILE_COULDNT_READ_FILE:
      return ERROR_FILE_NOT_FOUND;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_INTERNET_INVALID_URL;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

// libcurl refuses raw spaces and non-ASCII bytes in an address; browsers send them escaped.
std::string EscapeUnsafeBytes(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : url) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Every Cache-Control header of the last response (a response may repeat it).
bool ResponseForbidsStoring(CURL* handle) {
  for (std::size_t index = 0;; ++index) {
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Cache-Control", index, CURLH_HEADER, -1, &header) != CURLHE_OK) return false;
    if (CacheControlForbidsStoring(header->value)) return true;
    if (index + 1 >= header->amount) return false;
  }
}

// libcurl reads the environment's proxy variables itself unless it is given a proxy; an empty
// one means none at all.
void SetProxy(CURL* handle, const FetchSettings& settings) {
  switch (settings.proxyMode) {
    case ProxyMode::Environment: break;
    case ProxyMode::Direct: curl_easy_setopt(handle, CURLOPT_PROXY, ""); break;
    case ProxyMode::Named:
      curl_easy_setopt(handle, CURLOPT_PROXY, settings.proxy.c_str());
      curl_easy_setopt(handle, CURLOPT_NOPROXY, settings.proxyBypass.c_str());
      break;
  }
}

}  // namespace

bool CacheControlForbidsStoring(std::string_view value) {
  while (!value.empty()) {
    const auto comma = value.find(',');
    std::string_view directive = value.substr(0, comma);
    directive = Trimmed(directive.substr(0, directive.find('=')));
    if (EqualsIgnoringCase(directive, "no-store")) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

namespace {

// Header lines of the last response: a status line starts a response again (after a redirect).
std::size_t WriteHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* result = static_cast<FetchResult*>(user);
  const std::size_t bytes = size * count;
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    result->headers.clear();
    const std::size_t code = line.find(' ');
    const std::size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
    result->statusText = reason == std::string_view::npos ? std::string() : std::string(line.substr(reason + 1));
  } else if (!line.empty()) {
    result->headers.emplace_back(line);
  }
  return bytes;
}

// An address libcurl would read as it stands: file:/// with a path free of escapes, dot
// segments, doubled slashes, queries, fragments and bytes it would escape.
bool IsPlainFileAddress(std::string_view url) {
  constexpr std::string_view kPrefix = "file:///";
  if (!url.starts_with(kPrefix)) return false;
  const std::string_view path = url.substr(kPrefix.size() - 1);
  for (const char ch : path) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte <= 0x20 || byte >= 0x7F || ch == '%' || ch == '?' || ch == '#' || ch == '\\') return false;
  }
  return path.find("//") == std::string_view::npos && path.find("/./") == std::string_view::npos &&
         path.find("/../") == std::string_view::npos && !path.ends_with("/.") && !path.ends_with("/..");
}

// The header lines libcurl gives a file it read: its size, ranges, and its time in GMT.
std::vector<std::string> FileHeaders(const struct stat& status) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm time{};
  gmtime_r(&status.st_mtime, &time);
  char modified[64];
  std::snprintf(modified, sizeof modified, "Last-Modified: %s, %02d %s %4d %02d:%02d:%02d GMT", kDays[time.tm_wday],
                time.tm_mday, kMonths[time.tm_mon], time.tm_year + 1900, time.tm_hour, time.tm_min, time.tm_sec);
  return {"Content-Length: " + std::to_string(status.st_size), "Accept-ranges: bytes", modified};
}

// The whole of a regular file within the body limit, with its header lines; nothing otherwise
// (libcurl then says why).
std::optional<FetchResult> ReadRegularFile(const std::string& path, std::size_t limit) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::optional<FetchResult> result;
  struct stat status {};
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) <= limit) {
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t count = read(file, bytes.data() + done, bytes.size() - done);
      if (count <= 0) break;
      done += static_cast<std::size_t>(count);
    }
    if (done == bytes.size()) {
      result.emplace();
      result->body = std::move(bytes);
      result->headers = FileHeaders(status);
    }
  }
  close(file);
  return result;
}

// A page on the disk needs no transfer, and so no libcurl in the process.
std::optional<FetchResult> ReadPlainFileAddress(const FetchRequest& request, const FetchSettings& settings) {
  if (request.method != "GET" || !request.body.empty() || !IsPlainFileAddress(request.url)) return std::nullopt;
  auto result = ReadRegularFile(request.url.substr(std::string_view("file://").size()), settings.maxBodyBytes);
  if (!result) return std::nullopt;
  result->status = 200;
  result->finalUrl = request.url;
  return result;
}

struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

FetchResult Fetch(const std::string& utf8Url, const FetchSettings& settings) {
  FetchRequest request;
  request.url = utf8Url;
  return Fetch(request, settings);
}

FetchResult Fetch(const FetchRequest& request, const FetchSettings& settings) {
  if (auto read = ReadPlainFileAddress(request, settings)) return std::move(*read);
  return FetchOverCurl(request, settings);
}

FetchResult FetchOverCurl(const FetchRequest& request, const FetchSettings& settings) {
  const std::string& utf8Url = request.url;
  InitialiseCurlOnce();
  FetchResult result;
  CURL* handle = ThreadHandle();
  if (!handle) {
    result.error = ERROR_NOT_ENOUGH_MEMORY;
    return result;
  }
  const std::string url = EscapeUnsafeBytes(utf8Url);
  Sink sink{&result.body, settings.maxBodyBytes};
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeout.count()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, WriteHeader);
  const std::string cookies = RequestCookies(url);
  if (!cookies.empty()) curl_easy_setopt(handle, CURLOPT_COOKIE, cookies.c_str());
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &result);
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  for (const std::string& line : request.headers) headers.reset(curl_slist_append(headers.release(), line.c_str()));
  if (headers) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  if (request.method != "GET") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "HEAD") curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT") {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
  }
  SetProxy(handle, settings);
  SetCancelCheck(handle, settings);
  const CURLcode code = curl_easy_perform(handle);
  if (sink.overflow) {
    result.error = ERROR_NOT_ENOUGH_MEMORY;
    result.body.clear();
    return result;
  }
  result.error = ErrorFromCurl(code);
  if (result.error != ERROR_SUCCESS) {
    result.body.clear();
    return result;
  }
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  result.status = status == 0 ? 200 : status;  // file: transfers report no status
  char* contentType = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
    result.contentType = contentType;
  }
  char* finalUrl = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl) result.finalUrl = finalUrl;
  result.noStore = ResponseForbidsStoring(handle);
  KeepResponseCookies(result.finalUrl.empty() ? url : result.finalUrl, result.headers);
  return result;
}

}  // namespace ombrix::inet
