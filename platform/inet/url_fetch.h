// One transfer of a whole body from a file:, http: or https: address over libcurl, bounded by
// a connect time-out and a total time-out so that an unreachable or silent server never hangs
// the caller. Redirects are followed between http: and https: addresses only. The transfers
// of one thread reuse its open connections to a server. A transfer whose settings' `cancelled`
// answers true ends (checked at least about once a second, also while the server is silent). The proxy is the environment's
// (http_proxy, https_proxy, no_proxy), none, or a named one with its bypass list.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/winerror.h"

namespace ombrix::inet {

enum class ProxyMode { Environment, Direct, Named };

struct FetchSettings {
  std::chrono::milliseconds connectTimeout{10'000};
  std::chrono::milliseconds totalTimeout{30'000};
  std::size_t maxBodyBytes = 256u << 20;
  ProxyMode proxyMode = ProxyMode::Environment;
  std::string proxy;        // with ProxyMode::Named: "host:port" or an address
  std::string proxyBypass;  // with ProxyMode::Named: hosts reached directly, comma-separated
  // Asked on the transferring thread; true ends the transfer with ERROR_INTERNET_OPERATION_CANCELLED.
  std::function<bool()> cancelled;
};

// What a script's request asks besides the address (XMLHttpRequest): its method, its header
// lines ("Name: value") and its body.
struct FetchRequest {
  std::string url;
  std::string method = "GET";
  std::vector<std::string> headers;
  std::string body;
};

struct FetchResult {
  LONG error = ERROR_SUCCESS;  // a system or ERROR_INTERNET_* code
  long status = 0;             // the HTTP status; 200 for a file that was read
  std::string body;
  std::string contentType;
  std::string finalUrl;  // after redirects
  bool noStore = false;  // the last response said Cache-Control: no-store
  std::string statusText;            // the reason phrase of the last response
  std::vector<std::string> headers;  // the header lines of the last response
};

// Whether a Cache-Control header value holds the no-store directive (names without case).
bool CacheControlForbidsStoring(std::string_view value);

FetchResult Fetch(const std::string& utf8Url, const FetchSettings& settings);
// A plain file: address of a readable file (file:/// and a path with nothing to decode or
// resolve) is read from the file system, with what libcurl would give; every other request
// goes through FetchOverCurl.
FetchResult Fetch(const FetchRequest& request, const FetchSettings& settings);
FetchResult FetchOverCurl(const FetchRequest& request, const FetchSettings& settings);

}  // namespace ombrix::inet
