// Where a followed link leads, by its target (or its page's base target): its own frame
// (none, _self), the top-level page (_top), the frame around it (_parent), a new window
// (_blank, as window.open), or the frame of that name anywhere in the window; a name no frame
// has opens (or leads again) the window of that name.
#include "host/browser/browser_window.h"
#include "host/browser/local_resource_policy.h"
#include "host/browser/web_browser_object.h"
#include "platform/base/text_case.h"

namespace ombrix::host {
namespace {

WebBrowserObject* FrameNamed(WebBrowserObject& top, const std::u16string& name) {
  std::vector<WebBrowserObject*> pending{&top};
  while (!pending.empty()) {
    WebBrowserObject* browser = pending.back();
    pending.pop_back();
    if (browser != &top && browser->name() == name) return browser;
    const auto& frames = browser->frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) pending.push_back(WebBrowserObject::From(it->Get()));
  }
  return nullptr;
}

}  // namespace

// The link's own page decides what it may lead to: a refused address is refused there, and
// that page is told, whatever frame or window it was to go to.
void BrowserWindow::FollowLink(WebBrowserObject& from, const std::u16string& url, const std::u16string& target) {
  WebBrowserObject* to = &from;
  if (!MayLoadResource(from.location(), url)) return from.NavigateFromPage({url});
  if (EqualsIgnoringCase(target, u"_top")) {
    to = &from.Top();
  } else if (EqualsIgnoringCase(target, u"_parent")) {
    if (from.parentBrowser()) to = from.parentBrowser();
  } else if (EqualsIgnoringCase(target, u"_blank")) {
    OpenWindow(url, u"_blank");
    return;
  } else if (!target.empty() && !EqualsIgnoringCase(target, u"_self")) {
    to = FrameNamed(from.Top(), target);
    if (to == nullptr) {
      OpenWindow(url, target);
      return;
    }
  }
  to->NavigateFromPage({url});
}

}  // namespace ombrix::host
