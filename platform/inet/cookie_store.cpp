#include "platform/inet/cookie_store.h"

#include <curl/curl.h>

#include <ctime>
#include <mutex>
#include <sstream>
#include <vector>

namespace ombrix::inet {
namespace {

// The shared cookie data with one lock per kind of data that libcurl shares, and a handle of
// the store's own for reading and changing the list.
struct Store {
  std::mutex locks[CURL_LOCK_DATA_LAST];
  std::mutex own;
  CURLSH* share = nullptr;
  CURL* handle = nullptr;
};

void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) { static_cast<Store*>(user)->locks[data].lock(); }
void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Store*>(user)->locks[data].unlock(); }

// Made once and kept for the life of the process, as the cookies are.
Store& TheStore() {
  static Store* store = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* made = new Store;
    made->share = curl_share_init();
    curl_share_setopt(made->share, CURLSHOPT_LOCKFUNC, Lock);
    curl_share_setopt(made->share, CURLSHOPT_UNLOCKFUNC, Unlock);
    curl_share_setopt(made->share, CURLSHOPT_USERDATA, made);
    curl_share_setopt(made->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    made->handle = curl_easy_init();
    curl_easy_setopt(made->handle, CURLOPT_SHARE, made->share);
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

void UseCookieStore(void* handle) {
  Store& store = TheStore();
  curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_SHARE, store.share);
  curl_easy_setopt(static_cast<CURL*>(handle), CURLOPT_COOKIEFILE, "");
}

std::string ScriptCookies(const std::string& url) {
  const Address address = Parse(url);
  if (address.host.empty()) return {};
  Store& store = TheStore();
  std::lock_guard lock(store.own);
  curl_slist* list = nullptr;
  curl_easy_getinfo(store.handle, CURLINFO_COOKIELIST, &list);
  std::string cookies;
  const auto now = static_cast<long long>(std::time(nullptr));
  for (curl_slist* item = list; item; item = item->next) {
    // domain, tail match, path, secure, expiry, name, value (Netscape format)
    std::vector<std::string> fields;
    std::istringstream line(item->data);
    for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
    if (fields.size() < 7 || fields[0].starts_with("#HttpOnly_")) continue;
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

void SetScriptCookie(const std::string& url, const std::string& text) {
  const Address address = Parse(url);
  if (address.host.empty() || text.find('=') == std::string::npos || text.find_first_of("\r\n") != std::string::npos) return;
  std::string lower = text;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  std::string line = "Set-Cookie: " + text;
  // Scripts set no HttpOnly cookie; the page's host and folder stand in for what is not given.
  if (lower.find("httponly") != std::string::npos) return;
  if (lower.find("domain=") == std::string::npos) line += "; domain=" + address.host;
  if (lower.find("path=") == std::string::npos) line += "; path=" + address.path.substr(0, address.path.rfind('/') + 1);
  Store& store = TheStore();
  std::lock_guard lock(store.own);
  curl_easy_setopt(store.handle, CURLOPT_COOKIELIST, line.c_str());
}

}  // namespace ombrix::inet
