#include "host/dom/url_parts.h"

#include "host/dom/dom_node.h"

namespace ombrix::dom {
namespace {

std::string_view DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return "80";
  if (scheme == "https" || scheme == "wss") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

}  // namespace

UrlParts SplitUrl(std::string_view url) {
  UrlParts parts;
  const std::size_t colon = url.find(':');
  // Without a scheme the address is not absolute, and all parts stay empty.
  if (colon == std::string_view::npos) return parts;
  const std::string scheme = ToLowerAscii(url.substr(0, colon));
  parts.protocol = scheme + ":";
  std::string_view rest = url.substr(colon + 1);
  // The fragment goes before the query is looked for, since a "?" after the "#" belongs to the
  // fragment. A "#" with nothing after it is cut off but leaves hash empty, and a lone "?" is
  // treated alike.
  const std::size_t hashAt = rest.find('#');
  if (hashAt != std::string_view::npos) {
    if (hashAt + 1 < rest.size()) parts.hash = std::string(rest.substr(hashAt));
    rest = rest.substr(0, hashAt);
  }
  const std::size_t queryAt = rest.find('?');
  if (queryAt != std::string_view::npos) {
    if (queryAt + 1 < rest.size()) parts.search = std::string(rest.substr(queryAt));
    rest = rest.substr(0, queryAt);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    const std::size_t bracket = authority.rfind(']');
    const std::size_t portAt = authority.rfind(':');
    // The colons inside an IPv6 address are not port separators: "[::1]" has no port, while in
    // "[::1]:8080" the last colon comes after the bracket.
    const bool hasPort = portAt != std::string_view::npos && (bracket == std::string_view::npos || portAt > bracket);
    parts.hostname = ToLowerAscii(hasPort ? authority.substr(0, portAt) : authority);
    const std::string port(hasPort ? authority.substr(portAt + 1) : std::string_view());
    parts.port = port == DefaultPort(scheme) ? std::string() : port;
    parts.host = parts.port.empty() ? parts.hostname : parts.hostname + ":" + parts.port;
    parts.origin = parts.protocol + "//" + parts.host;
  } else {
    // Without an authority the rest is the pathname: "about:blank" gives "blank".
    parts.origin = "null";
  }
  parts.pathname = std::string(rest);
  return parts;
}

}  // namespace ombrix::dom
