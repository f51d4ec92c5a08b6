// Navigation, refresh and frames of a browser object, in the order documented in
// web_browser_object.h.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "host/browser/local_resource_policy.h"
#include "host/browser/web_browser_object.h"
#include "host/dom/document_object.h"
#include "host/dom/html_document.h"
#include "platform/base/text_case.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"

namespace ombrix::host {
namespace {

// These addresses are not loaded as a page. RunNavigation tests for them before it combines the
// address with the current one.
bool IsPseudoAddress(std::u16string_view url) {
  return StartsWithIgnoringCase(url, u"javascript:") || StartsWithIgnoringCase(url, u"vbscript:") ||
         StartsWithIgnoringCase(url, u"view-source:");
}

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && StartsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// Whether what was loaded is a file to save rather than a page to show.
bool IsFileDownload(const std::u16string& url, const LoadedResource& loaded) {
  // Cuts parameters, so "text/html; charset=utf-8" leaves "text/html". Without a semicolon the
  // whole type stays.
  std::string type = loaded.contentType.substr(0, loaded.contentType.find(';'));
  for (char& c : type) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // A stated type decides alone: a .zip address sent as text/plain is shown, and application/json
  // is a download. The extension counts only when no type is given.
  if (!type.empty()) return !(type.starts_with("text/") || type == "application/xhtml+xml");
  std::u16string_view path(url);
  // Without this cut "a.zip?x=1" would not end in ".zip".
  path = path.substr(0, path.find_first_of(u"?#"));
  static constexpr std::array<std::u16string_view, 10> kDownloads = {u".zip", u".exe", u".msi", u".bin", u".gz",
                                                                      u".tar", u".7z",  u".iso", u".pdf", u".dmg"};
  for (const std::u16string_view extension : kDownloads) {
    if (EndsWithIgnoringCase(path, extension)) return true;
  }
  return false;
}

// The address without its fragment.
std::u16string_view WithoutFragment(std::u16string_view url) { return url.substr(0, url.find(u'#')); }

// Whether going from the page at shown to url only moves to another fragment of that page.
bool IsFragmentNavigation(std::u16string_view shown, std::u16string_view url, HistoryStep how) {
  if (shown.empty() || WithoutFragment(shown) != WithoutFragment(url)) return false;
  // Back from "page#a" to "page" stays in the page; asking for "page" anew loads it.
  return url.find(u'#') != std::u16string_view::npos || how.kind == HistoryStep::Kind::Travel;
}

std::string ErrorPage(const std::u16string& url, const LoadedResource& loaded) {
  // A load error takes precedence; with error 0 the status is the reason, so a missing page reads
  // "status 404".
  const std::string reason = loaded.error != 0 ? "error " + std::to_string(loaded.error)
                                               : "status " + std::to_string(loaded.status);
  return "<html><head><title>Cannot display the webpage</title></head><body><h1>Cannot display the webpage</h1>"
         "<p>" + WideToUtf8(url) + " could not be loaded (" + reason + ").</p></body></html>";
}

}  // namespace

// Walks the tree from the top browser with a stack of its own instead of recursion, and counts
// frames at every depth but not the top itself. Callers subtract the result from
// kMaxFramesPerWindow, so that limit covers the whole window and not one page.
int WebBrowserObject::CountFramesInWindow() {
  int count = 0;
  std::vector<WebBrowserObject*> pending{&Top()};
  while (!pending.empty()) {
    WebBrowserObject* browser = pending.back();
    pending.pop_back();
    for (const auto& frame : browser->m_frames) {
      ++count;
      pending.push_back(From(frame.Get()));
    }
  }
  return count;
}

// The order matters: the old page is closed before its address and document are replaced, and the
// window is created only once the new document exists, as it is built on it. The document then
// learns its window, which links the two both ways.
void WebBrowserObject::ShowPage(const std::u16string& url, std::string_view body) {
  ClosePage();
  m_location = url;
  m_document = dom::DocumentObject::Create(url, body);
  dom::DocumentObject* document = dom::DocumentObject::From(m_document.Get());
  document->SetReadyState(u"interactive");
  m_window = m_host->CreatePageWindow(*this, m_document.Get());
  document->SetWindow(m_window.Get());
}

// Creates the child browser and works out its address, but neither registers the frame nor starts
// a load; that is left to the caller. An empty src gives about:blank, and so does one that cannot
// be combined with the document's base address.
std::pair<com::ComPtr<IWebBrowser2>, std::u16string> WebBrowserObject::MakeFrame(const dom::Node& element) {
  com::ComPtr<IWebBrowser2> frame = Create(m_host, this);
  From(frame.Get())->m_name = Utf8ToWide(element.AttributeOr("name"));
  const std::u16string src = Utf8ToWide(element.AttributeOr("src"));
  dom::DocumentObject* document = dom::DocumentObject::From(m_document.Get());
  const auto url = src.empty() ? std::optional<std::u16string>(u"about:blank")
                               : inet::CombineUrl(document->document().BaseUrl(), src, ICU_NO_ENCODE);
  return {frame, url.value_or(u"about:blank")};
}

void WebBrowserObject::LoadFrames(Load kind) {
  if (Closed() || !m_document) return;
  dom::DocumentObject* document = dom::DocumentObject::From(m_document.Get());
  const std::vector<dom::Node*> elements = document->document().FrameElements();
  // The depth limit ends the nesting of a page that contains itself as a frame.
  if (elements.empty() || depth() >= kMaxFrameDepth) return;
  // Frames are registered first and loaded in a later loop, because a load runs scripts that may
  // look at sibling frames or close this browser. This list holds references of its own, so the
  // loop does not depend on m_frames staying unchanged.
  std::vector<std::pair<com::ComPtr<IWebBrowser2>, std::u16string>> loads;
  std::vector<com::ComPtr<IUnknown>> embedded;
  std::vector<std::u16string> refused;  // file: frames of a page from the network
  int room = kMaxFramesPerWindow - CountFramesInWindow();
  for (const dom::Node* element : elements) {
    if (room-- <= 0) break;
    auto [frame, url] = MakeFrame(*element);
    // The refused address moves into the list and about:blank takes its place, so the frame still
    // exists and those after it keep their index.
    if (!MayLoadResource(m_location, url)) refused.push_back(std::exchange(url, u"about:blank"));
    m_frames.push_back(frame);
    // Entry i here belongs to entry i of m_frames. FollowFrameElements finds a frame's browser by
    // that index, so the two must grow together.
    m_frameElements.push_back({element, element->AttributeOr("src")});
    embedded.emplace_back(frame.Get());
    loads.emplace_back(frame, url);
  }
  document->SetEmbeddedObjects(std::move(embedded));
  for (const std::u16string& url : refused) {
    // This may run script that closes the browser, hence the test after each refusal.
    m_host->RunAddressScript(*this, RefusedLoadScript(url));
    if (Closed()) return;
  }
  for (auto& [frame, url] : loads) {
    if (Closed()) return;
    WebBrowserObject* browser = From(frame.Get());
    if (kind == Load::Navigation) {
      browser->RunNavigation({url});
    } else {
      // RunRefresh loads m_location and returns at once while it is empty, so a new frame needs
      // its address set first. Unlike a navigation, this way fires no BeforeNavigate2 for the
      // frame.
      browser->m_location = url;
      browser->RunRefresh();
    }
  }
}

// Runs inside the scripts' idle handler: what would run a script (refusals, navigations) is
// queued instead.
void WebBrowserObject::FollowFrameElements() {
  // Before the page is complete its frames are still to be made by LoadFrames, and making them
  // here as well would give an element two browsers.
  if (Closed() || !m_document || m_readyState != READYSTATE_COMPLETE) return;
  dom::DocumentObject* document = dom::DocumentObject::From(m_document.Get());
  std::vector<FrameElement> now;
  for (const dom::Node* element : document->document().FrameElements()) now.push_back({element, element->AttributeOr("src")});
  // Each entry pairs an element with its src. While the list is unchanged the frames are left
  // alone, and only the descent at the end is done.
  if (now != m_frameElements) {
    std::vector<com::ComPtr<IWebBrowser2>> frames;
    std::vector<FrameElement> kept;
    int room = depth() >= kMaxFrameDepth ? 0 : kMaxFramesPerWindow - CountFramesInWindow();
    for (const FrameElement& element : now) {
      const auto known = std::find(m_frameElements.begin(), m_frameElements.end(), element);
      if (known != m_frameElements.end()) {
        // A known element keeps its browser, and with it the page that is shown there.
        frames.push_back(m_frames[static_cast<std::size_t>(known - m_frameElements.begin())]);
      } else {
        if (room-- <= 0) break;
        auto [frame, url] = MakeFrame(*element.element);
        QueueFrameNavigation(frame, url);
        frames.push_back(frame);
      }
      kept.push_back(element);
    }
    // Browsers that are not in the new list have lost their element, and are closed while m_frames
    // still holds them.
    for (const auto& frame : m_frames)
      if (std::find(frames.begin(), frames.end(), frame) == frames.end()) From(frame.Get())->Close(false);
    m_frames = std::move(frames);
    m_frameElements = std::move(kept);
    document->SetEmbeddedObjects(std::vector<com::ComPtr<IUnknown>>(m_frames.begin(), m_frames.end()));
  }
  // Runs even when this page's own list is unchanged, since a document further down may have
  // changed its frames.
  for (const auto& frame : m_frames) From(frame.Get())->FollowFrameElements();
}

// Each task holds a reference, one to this browser and one to the frame, so that neither is
// destroyed before its task runs. When the address is refused, the refusal script is queued first
// and the frame is sent to about:blank.
void WebBrowserObject::QueueFrameNavigation(com::ComPtr<IWebBrowser2> frame, const std::u16string& url) {
  const bool refused = !MayLoadResource(m_location, url);
  if (refused) {
    com::ComPtr<IWebBrowser2> self(this);
    m_host->PostTask([self, refusal = RefusedLoadScript(url)] {
      WebBrowserObject* browser = From(self.Get());
      if (!browser->Closed()) browser->m_host->RunAddressScript(*browser, refusal);
    });
  }
  m_host->PostTask([frame, url = refused ? std::u16string(u"about:blank") : url] { From(frame.Get())->RunNavigation({url}); });
}

void WebBrowserObject::RunPseudoAddress(const std::u16string& url) {
  auto before = EventArguments::BeforeNavigate2(AsDispatch(), url);
  FireOwnEvent(DISPID_BEFORENAVIGATE2, std::move(before));
  // Of the pseudo addresses only javascript: goes on to run; the others end with the event. The
  // page, its address and the travel log stay as they are.
  if (Closed() || !StartsWithIgnoringCase(url, u"javascript:")) return;
  m_host->RunAddressScript(*this, url.substr(std::u16string_view(u"javascript:").size()));
}

void WebBrowserObject::NavigateFromPage(NavigationRequest request) {
  if (Closed()) return;
  const auto url = inet::CombineUrl(m_location.empty() ? request.url : m_location, request.url, ICU_NO_ENCODE);
  com::ComPtr<IWebBrowser2> self(this);
  if (url && !MayLoadResource(m_location, *url)) {
    m_host->PostTask([self, refused = RefusedLoadScript(*url)] {
      WebBrowserObject* browser = From(self.Get());
      if (!browser->Closed()) browser->m_host->RunAddressScript(*browser, refused);
    });
    return;
  }
  // Queued and not run at once, so that the page is not replaced underneath the script that asked.
  // The captured reference keeps the browser alive until then, and RunNavigation itself tests
  // whether it has been closed.
  m_host->PostTask([self, request = std::move(request)] { From(self.Get())->RunNavigation(request); });
}

// The log belongs to the top browser, so a step asked for in a frame moves the whole window. Step
// 0 refreshes at once, other steps are queued, and false means that there is no entry at that
// distance.
bool WebBrowserObject::Travel(int step) {
  if (Closed()) return false;
  WebBrowserObject& top = Top();
  const std::optional<std::u16string> target = top.m_travelLog.Target(step);
  if (!target) return false;
  if (step == 0) return SUCCEEDED(top.Refresh());
  com::ComPtr<IWebBrowser2> self(&top);
  // The log's index does not move yet: that happens in EnterInTravelLog once the page is shown, so
  // a cancelled step leaves the current entry as it was.
  m_host->PostTask([self, url = *target, step] { From(self.Get())->RunNavigation({url, HistoryStep::Travel(step)}); });
  return true;
}

void WebBrowserObject::EnterInTravelLog(const std::u16string& url, HistoryStep how) {
  // A browser with a parent is a frame, and its navigations make no entries.
  if (m_parent == nullptr) m_travelLog.Shown(url, how);
}

// Changes the address in the browser and the document without a load, a new document or browser
// events. The old address is taken out by the exchange because the host needs both, and it is told
// only when they differ.
void WebBrowserObject::RunFragmentNavigation(const std::u16string& url, HistoryStep how) {
  const std::u16string old = std::exchange(m_location, url);
  dom::DocumentObject::From(m_document.Get())->document().SetUrl(url);
  EnterInTravelLog(url, how);
  if (old != url) m_host->FragmentChanged(*this, old, url);
}

// Unlike RunFragmentNavigation, this makes no travel log entry and does not tell the host of a
// changed fragment.
void WebBrowserObject::FollowMoveWithinPage(const std::u16string& url) {
  if (Closed() || !m_document) return;
  m_location = url;
  dom::DocumentObject::From(m_document.Get())->document().SetUrl(url);
}

// Takes one request through BeforeNavigate2, load, ShowPage, travel log, NavigateComplete2, page
// scripts, frames and DocumentComplete, in that order. Handlers and scripts may close the browser
// on the way, so Closed is tested again after such steps and the remaining ones are dropped.
void WebBrowserObject::RunNavigation(NavigationRequest request) {
  if (Closed()) return;
  // A handler may release the last outside reference, and the members are still used after it
  // returns.
  com::ComPtr<IWebBrowser2> keepAlive(this);
  const std::u16string& requested = request.url;
  if (IsPseudoAddress(requested)) return RunPseudoAddress(requested);
  const std::u16string url =
      inet::CombineUrl(m_location.empty() ? requested : m_location, requested, ICU_NO_ENCODE).value_or(requested);
  // A post has to reach the server, so it is loaded in full even when only the fragment differs.
  if (m_document && !request.post && !request.shownByEngine && IsFragmentNavigation(m_location, url, request.how))
    return RunFragmentNavigation(url, request.how);

  // A frame's event goes to its own listeners and to those of the top browser with the same
  // arguments, so one test afterwards covers a cancel from either.
  auto before = EventArguments::BeforeNavigate2(AsDispatch(), url);
  m_events->Fire(DISPID_BEFORENAVIGATE2, before);
  if (m_parent) Top().m_events->Fire(DISPID_BEFORENAVIGATE2, before);
  if (before.cancelled() || Closed()) return;

  m_readyState = READYSTATE_LOADING;
  FireTopEvent(DISPID_DOWNLOADBEGIN, EventArguments());
  // about:blank and a page that the engine shows itself are not loaded here; they count as a
  // success with status 200 and an empty body. For the others the fragment is cut off, as it has a
  // meaning only within the page.
  const LoadedResource loaded = url == u"about:blank" || request.shownByEngine
                                    ? LoadedResource{0, 200, "", "text/html"}
                                    : m_host->Load(std::u16string(WithoutFragment(url)),
                                                   request.post ? &*request.post : nullptr);
  if (Closed()) return;
  // A download leaves the page, its address and the travel log untouched. The ready state set to
  // loading above therefore has to go back: to complete if a document is still shown, else to
  // uninitialized.
  if (loaded.ok() && !request.shownByEngine && IsFileDownload(url, loaded)) {
    auto download = EventArguments::FileDownload(false);
    FireOwnEvent(DISPID_FILEDOWNLOAD, std::move(download));
    m_readyState = m_document ? READYSTATE_COMPLETE : READYSTATE_UNINITIALIZED;
    FireTopEvent(DISPID_DOWNLOADCOMPLETE, EventArguments());
    return;
  }
  // The error text is a temporary that lives until the end of this statement, so the view of it is
  // valid only during the call.
  ShowPage(url, loaded.ok() ? std::string_view(loaded.body) : std::string_view(ErrorPage(url, loaded)));
  EnterInTravelLog(url, request.how);
  FireOwnEvent(DISPID_NAVIGATECOMPLETE2, EventArguments::NavigateComplete2(AsDispatch(), url));
  if (Closed()) return;
  m_host->RunPageScripts(*this);
  // Frames navigate inside this call, so a frame that loads fires its DocumentComplete before this
  // browser becomes complete and fires its own.
  LoadFrames(Load::Navigation);
  if (Closed()) return;
  m_readyState = READYSTATE_COMPLETE;
  m_host->PageLoaded(*this);
  if (Closed()) return;
  FireTopEvent(DISPID_DOWNLOADCOMPLETE, EventArguments());
  FireOwnEvent(DISPID_DOCUMENTCOMPLETE, EventArguments::DocumentComplete(AsDispatch(), url));
}

// Loads the current address again, and does nothing while there is none. It follows the steps of
// RunNavigation but fires no BeforeNavigate2, NavigateComplete2 or DocumentComplete and makes no
// travel log entry; the property change tells listeners of the new document instead.
void WebBrowserObject::RunRefresh() {
  if (Closed() || m_location.empty()) return;
  com::ComPtr<IWebBrowser2> keepAlive(this);
  // A copy, because ShowPage assigns m_location while it still reads the address it was given.
  const std::u16string url = m_location;
  m_readyState = READYSTATE_LOADING;
  FireTopEvent(DISPID_DOWNLOADBEGIN, EventArguments());
  const LoadedResource loaded = url == u"about:blank" ? LoadedResource{0, 200, "", "text/html"}
                                                      : m_host->Load(std::u16string(WithoutFragment(url)), nullptr);
  if (Closed()) return;
  ShowPage(url, loaded.ok() ? std::string_view(loaded.body) : std::string_view(ErrorPage(url, loaded)));
  FireTopEvent(DISPID_PROPERTYCHANGE, EventArguments::PropertyChange(kDocumentChangedProperty));
  if (Closed()) return;
  m_host->RunPageScripts(*this);
  LoadFrames(Load::Refresh);
  if (Closed()) return;
  m_readyState = READYSTATE_COMPLETE;
  m_host->PageLoaded(*this);
  if (Closed()) return;
  FireTopEvent(DISPID_DOWNLOADCOMPLETE, EventArguments());
}

}  // namespace ombrix::host
