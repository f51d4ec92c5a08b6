/*
 * Replaces the travel log's entries and position with those chromium reports, in one assignment
 * after the whole reply has been read.
 */
#include "host/chromium/navigation_history.h"

#include <nlohmann/json.hpp>

#include "host/chromium/chromium_browser.h"
#include "platform/base/text_conversion.h"

namespace ombrix::host::chromium {

using nlohmann::json;

void FollowNavigationHistory(ChromiumBrowser& browser, TravelLog& log) {
  const DevToolsReply reply = browser.Call("Page.getNavigationHistory");
  const json history = reply.ok ? json::parse(reply.result, nullptr, false) : json();
  if (!history.is_object() || !history.contains("entries") || !history["entries"].is_array()) return;
  std::vector<std::u16string> entries;
  // An entry without an address still takes its place as an empty text; skipping it would shift
  // the entries that currentIndex counts.
  for (const json& entry : history["entries"])
    entries.push_back(Utf8ToWide(entry.is_object() ? entry.value("url", "") : ""));
  log.Assign(std::move(entries), history.value("currentIndex", 0));
}

}  // namespace ombrix::host::chromium
