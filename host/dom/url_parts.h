// The parts of an absolute address as location and links give them to scripts: protocol
// ("http:"), host (with a port only when it is not the scheme's default), hostname, port,
// pathname, search ("?..." or ""), hash ("#..." or "") and origin.
#pragma once

#include <string>
#include <string_view>

namespace ombrix::dom {

struct UrlParts {
  std::string protocol;
  std::string host;
  std::string hostname;
  std::string port;
  std::string pathname;
  std::string search;
  std::string hash;
  std::string origin;
};

UrlParts SplitUrl(std::string_view url);

}  // namespace ombrix::dom
