/*
 * Keeps cookies in libcurl's cookie engine and decides itself which of them a URL may be sent.
 * Cookies from response headers and from scripts are completed with the page's host and folder,
 * then given to the engine as Set-Cookie lines. Reading lists all that the engine holds and
 * filters it for the address. The reading and adding functions take the store's lock around their
 * use of the handle.
 */
#include "platform/inet/cookie_store.h"

#include <curl/curl.h>

#include <ctime>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

namespace ombrix::inet {
namespace {

// The cookies, on a handle of the store's own (no transfer runs on it), under one lock. Made
// once and kept for the life of the process, as the cookies are.
struct Store {
  std::mutex lock;
  CURL* handle = nullptr;
};

Store& TheStore() {
  // The initializer runs once even when several threads make the first call together.
  static Store* store = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* made = new Store;
    made->handle = curl_easy_init();
    curl_easy_setopt(made->handle, CURLOPT_COOKIEFILE, "");
    return made;
  }();
  return *store;
}

struct Address {
  std::string scheme;
  std::string host;
  std::string path;
};

Address Parse(const std::string& url) {
  Address address;
  const std::size_t colon = url.find("://");
  if (colon == std::string::npos) return address;
  address.scheme = url.substr(0, colon);
  const std::size_t start = colon + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  authority = authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1);
  // The port is cut at the last colon. An authority ending in ']' is a bracketed IPv6 address
  // without a port, whose colons belong to the host, so it stays whole.
  address.host = authority.substr(0, authority.rfind(':') == std::string::npos || authority.back() == ']'
                                         ? std::string::npos : authority.rfind(':'));
  for (char& c : address.host) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  const std::string rest = end == std::string::npos ? "/" : url.substr(end);
  address.path = rest.substr(0, rest.find_first_of("?#"));
  if (address.path.empty()) address.path = "/";
  return address;
}

bool DomainMatches(const std::string& host, std::string domain, bool tail) {
  if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
  if (host == domain) return true;
  return tail && host.size() > domain.size() && host.ends_with("." + domain);
}

}  // namespace

namespace {

// The cookies that url may be sent, as a Cookie header value; HttpOnly ones only for HTTP.
std::string CookiesFor(const std::string& url, bool forHttp) {
  const Address address = Parse(url);
  if (address.host.empty()) return {};
  Store& store = TheStore();
  std::lock_guard lock(store.lock);
  curl_slist* list = nullptr;
  // libcurl allocates this list for the caller, so it is freed after the loop; the loop leaves
  // entries with continue, never with return.
  curl_easy_getinfo(store.handle, CURLINFO_COOKIELIST, &list);
  std::string cookies;
  const auto now = static_cast<long long>(std::time(nullptr));
  for (curl_slist* item = list; item; item = item->next) {
    // domain, tail match, path, secure, expiry, name, value (Netscape format)
    std::vector<std::string> fields;
    std::istringstream line(item->data);
    for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
    // The code below reads fields up to index 6, so shorter lines are skipped.
    if (fields.size() < 7) continue;
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    // libcurl marks HttpOnly cookies by a prefix on the domain field. It has to come off before
    // the domain is compared with the host.
    if (fields[0].starts_with(kHttpOnly)) {
      if (!forHttp) continue;
      fields[0].erase(0, kHttpOnly.size());
    }
    // An expiry of 0 marks a session cookie, which stays live here as long as the store does.
    const bool live = fields[4] == "0" || std::stoll(fields[4]) > now;
    const bool secureOk = fields[3] != "TRUE" || address.scheme == "https";
    if (!live || !secureOk || !DomainMatches(address.host, fields[0], fields[1] == "TRUE") ||
        !address.path.starts_with(fields[2])) {
      continue;
    }
    if (!cookies.empty()) cookies += "; ";
    cookies += fields[5] + "=" + fields[6];
  }
  curl_slist_free_all(list);
  return cookies;
}

void AddCookieLine(const std::string& line) {
  Store& store = TheStore();
  std::lock_guard lock(store.lock);
  curl_easy_setopt(store.handle, CURLOPT_COOKIELIST, line.c_str());
}

// A Set-Cookie value with the page's host and folder standing in for what it does not say.
std::string WithDefaults(const Address& address, const std::string& text) {
  // The lowered copy serves only the searches; the cookie itself keeps its case.
  std::string lower = text;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  std::string line = "Set-Cookie: " + text;
  // The store's handle makes no transfer, so the engine has no request address to take a missing
  // host from.
  if (lower.find("domain=") == std::string::npos) line += "; domain=" + address.host;
  // The folder runs up to and including the last slash: "/a/b" gives "/a/", and "/" stays "/".
  if (lower.find("path=") == std::string::npos) line += "; path=" + address.path.substr(0, address.path.rfind('/') + 1);
  return line;
}

}  // namespace

std::string ScriptCookies(const std::string& url) { return CookiesFor(url, false); }

std::string RequestCookies(const std::string& url) { return CookiesFor(url, true); }

void KeepResponseCookies(const std::string& url, const std::vector<std::string>& headerLines) {
  const Address address = Parse(url);
  if (address.host.empty()) return;
  for (const std::string& header : headerLines) {
    const std::size_t colon = header.find(':');
    std::string name = header.substr(0, colon);
    // Header names are compared in lower case, so "Set-Cookie" and "SET-COOKIE" both count.
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (colon == std::string::npos || name != "set-cookie") continue;
    const std::size_t start = header.find_first_not_of(' ', colon + 1);
    if (start != std::string::npos) AddCookieLine(WithDefaults(address, header.substr(start)));
  }
}

void SetScriptCookie(const std::string& url, const std::string& text) {
  const Address address = Parse(url);
  // The text becomes part of a single header line, so a line break within it is refused, as is
  // text without a "=".
  if (address.host.empty() || text.find('=') == std::string::npos || text.find_first_of("\r\n") != std::string::npos) return;
  std::string lower = text;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  if (lower.find("httponly") != std::string::npos) return;  // scripts set no HttpOnly cookie
  AddCookieLine(WithDefaults(address, text));
}

}  // namespace ombrix::inet
