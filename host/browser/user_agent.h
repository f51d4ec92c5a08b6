// The navigator texts of the browser generation that the host runs as: the user agent and
// the application version, as a browser of that product version reports them.
#pragma once

#include <string>

#include "host/browser/browser_version.h"

namespace ombrix::host {

struct UserAgent {
  std::u16string userAgent;
  std::u16string appVersion;  // the user agent without its "Mozilla/" prefix
};

UserAgent UserAgentOf(const BrowserVersion& version);

}  // namespace ombrix::host
