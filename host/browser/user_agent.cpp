/*
 * Composes the navigator texts in three shapes: below version 8, from 8 to 10, and from 11 up.
 * Both texts come from one string, so they differ only in the prefix.
 */
#include "host/browser/user_agent.h"

#include "platform/base/text_conversion.h"

namespace ombrix::host {

UserAgent UserAgentOf(const BrowserVersion& version) {
  const std::string number = std::to_string(version.major) + "." + std::to_string(version.minor);
  // Trident's own version: 4.0 for 8, one more for each later version; 11 no longer says MSIE.
  const int trident = version.major - 4;
  std::string agent;
  if (version.major >= 11) {
    agent = "5.0 (Windows NT 6.1; Trident/" + std::to_string(trident) + ".0; rv:" + number + ") like Gecko";
  } else if (version.major >= 8) {
    // Version 9.0 gives "5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)", while 8.0
    // starts with "4.0" and ends in "Trident/4.0)".
    const std::string mozilla = version.major >= 9 ? "5.0" : "4.0";
    agent = mozilla + " (compatible; MSIE " + number + "; Windows NT 6.1; Trident/" + std::to_string(trident) + ".0)";
  } else {
    agent = "4.0 (compatible; MSIE " + number + "; Windows NT 6.1)";
  }
  return {Utf8ToWide("Mozilla/" + agent), Utf8ToWide(agent)};
}

}  // namespace ombrix::host
