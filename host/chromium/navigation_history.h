// The window's travel log kept as chromium's history of the page (Page.getNavigationHistory):
// chromium moves in its own history when the page's scripts go back or forward, and the
// window's Back and Forward offer what chromium would go to.
//
// Thread: the window's thread (the log's).
#pragma once

#include "host/browser/travel_log.h"

namespace ombrix::host::chromium {

class ChromiumBrowser;

// Leaves log as it is when chromium does not answer.
void FollowNavigationHistory(ChromiumBrowser& browser, TravelLog& log);

}  // namespace ombrix::host::chromium
