/*
 * Pairs counted browser events into begin and complete calls on the listener. OnBrowserEvent
 * unpacks the arguments and picks a handler; the handlers share two counters, navigations and
 * downloads, and m_nState, which remembers the kind of begin that was sent. A navigation starts at
 * the first counted BeforeNavigate2, or at a following DownloadBegin if its frame could not be
 * found yet; a download without a counted navigation is taken as a refresh. FindFrame supplies the
 * object and its path, and the path "1." separates the page from a frame.
 */
#include "addon/browser/pellix_event_manager.h"

#include <array>
#include <string_view>

#include "platform/base/text_case.h"
#include "platform/base/text_conversion.h"
#include "platform/com/ole_container.h"

using ombrix::StartsWithIgnoringCase;
using ombrix::com::ComPtr;

namespace {

// Argument i (in declaration order) of an event: the browser sends them in reverse order.
const VARIANT* EventArgument(const DISPPARAMS& params, UINT i) {
  if (params.rgvarg == nullptr || i >= params.cArgs) return nullptr;
  // With 7 arguments, number 0 is at index 6 and number 1 at index 5; i is below cArgs here, so
  // the subtraction cannot wrap.
  return &params.rgvarg[params.cArgs - 1 - i];
}

// Follows nested variant references to the value itself; null passes through, so the result of
// EventArgument can be given directly.
const VARIANT* Dereferenced(const VARIANT* value) {
  while (value != nullptr && value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
  return value;
}

// The pointer is borrowed from the event's arguments with no reference added, so it is good only
// as long as they are.
IDispatch* DispatchArgument(const DISPPARAMS& params, UINT i) {
  const VARIANT* value = Dereferenced(EventArgument(params, i));
  return value != nullptr && value->vt == VT_DISPATCH ? value->pdispVal : nullptr;
}

// The address argument: a reference to a variant holding a string.
std::u16string StringArgument(const DISPPARAMS& params, UINT i) {
  const VARIANT* value = Dereferenced(EventArgument(params, i));
  if (value == nullptr) return {};
  if (value->vt == VT_BSTR) return std::u16string(value->bstrVal, SysStringLen(value->bstrVal));
  if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal) {
    return std::u16string(*value->pbstrVal, SysStringLen(*value->pbstrVal));
  }
  return {};
}

bool IsPseudoAddress(std::u16string_view url) {
  static constexpr std::array<std::u16string_view, 3> kPrefixes = {u"javascript:", u"vbscript:", u"view-source:"};
  for (const std::u16string_view prefix : kPrefixes) {
    if (StartsWithIgnoringCase(url, prefix)) return true;
  }
  return false;
}

ComPtr<IWebBrowser2> AsWebBrowser(IDispatch* object) {
  ComPtr<IWebBrowser2> browser;
  if (object != nullptr) object->QueryInterface(browser.ReleaseAndGetAddressOf());
  return browser;
}

// The browser's location URL; empty when object is not a browser or reports none.
std::u16string LocationUrl(IDispatch* object) {
  const ComPtr<IWebBrowser2> browser = AsWebBrowser(object);
  BSTR url = nullptr;
  if (!browser || FAILED(browser->get_LocationURL(&url)) || url == nullptr) return {};
  std::u16string text(url, SysStringLen(url));
  SysFreeString(url);
  return text;
}

}  // namespace

CPellixEventManager::CPellixEventManager(IPellixEvents* listener) : m_pListener(listener) {}

CPellixEventManager::~CPellixEventManager() = default;

void CPellixEventManager::OnBrowserEvent(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                         UINT*) {
  // FindFrame starts at m_spWebBrowser, so events that come before the owner sets it are dropped.
  if (params == nullptr || !m_spWebBrowser || m_pListener == nullptr) return;
  switch (dispid) {
    case DISPID_BEFORENAVIGATE2:
      OnBeforeNavigate2(DispatchArgument(*params, 0), StringArgument(*params, 1));
      break;
    case DISPID_DOWNLOADBEGIN:
      OnDownloadBegin();
      break;
    case DISPID_DOWNLOADCOMPLETE:
      OnDownloadComplete();
      break;
    case DISPID_DOCUMENTCOMPLETE:
      OnDocumentComplete(DispatchArgument(*params, 0), StringArgument(*params, 1));
      break;
    case DISPID_FILEDOWNLOAD:
      OnFileDownload();
      break;
    default:
      break;
  }
}

void CPellixEventManager::OnBeforeNavigate2(IDispatch* navigator, const std::u16string& url) {
  if (IsPseudoAddress(url)) return;
  // Events in a row from one navigator count once: starting at zero, navigators A, A, B give 1, 1,
  // 2.
  if (m_pLastNavigator == nullptr || m_pLastNavigator != navigator) ++m_nNavigations;
  m_pLastNavigator = navigator;
  if (m_nNavigations != 1 || m_nState != Idle) return;
  const FrameSearch search = FindFrame(navigator, u"1.", m_spWebBrowser.Get());
  if (search.found) {
    BeginNavigation(navigator, url, search.path);
  } else {
    // Kept for OnDownloadBegin, which searches again for a browser that is loading by then.
    m_strPendingUrl = url;
  }
}

void CPellixEventManager::OnDownloadBegin() {
  ++m_nDownloads;
  if (m_nDownloads == 1 && m_nNavigations == 0 && m_nState == Idle) {
    // A null target equals no existing browser, so the search finds the first one that is still
    // loading.
    const FrameSearch search = FindFrame(nullptr, u"1.", m_spWebBrowser.Get());
    if (!search.found) return;
    const std::u16string url = LocationUrl(search.object.Get());
    if (search.path == u"1.") {
      m_pListener->OnPageRefreshBegin(search.object.Get(), url);
      AfterListenerCall();
      m_nState = PageRefreshing;
    } else {
      m_pListener->OnFrameRefreshBegin(search.object.Get(), url, search.path);
      AfterListenerCall();
      m_nState = FrameRefreshing;
    }
    m_spCurrent = search.object;
  } else if (m_nNavigations == 1 && m_nDownloads == 1 && m_nState == Idle) {
    const FrameSearch search = FindFrame(nullptr, u"1.", m_spWebBrowser.Get());
    // The copy keeps the address passed to the listener apart from m_strPendingUrl, which
    // AfterListenerCall clears.
    if (search.found) BeginNavigation(search.object.Get(), std::u16string(m_strPendingUrl), search.path);
  }
}

void CPellixEventManager::OnDownloadComplete() {
  // A completion without a counted begin would leave -1, and the next begin would then reach 0
  // instead of the 1 that starts a refresh.
  if (--m_nDownloads < 0) m_nDownloads = 0;
  if (m_nDownloads == 0) CompleteRefresh();
}

void CPellixEventManager::OnDocumentComplete(IDispatch* document, const std::u16string& url) {
  --m_nNavigations;
  // With no last navigator, the next BeforeNavigate2 is counted even if it comes from the same
  // frame.
  m_pLastNavigator = nullptr;
  if (m_nNavigations == 0) {
    CompleteNavigation(document, url);
  } else if (ombrix::com::IsSameObject(document, m_spWebBrowser.Get())) {
    // The top-level document is complete while frames are still counted.
    m_nNavigations = 0;
    // Cleared too, so that the next DownloadBegin counts as the first one.
    m_nDownloads = 0;
    CompleteNavigation(document, url);
  }
  if (m_nNavigations < 0) m_nNavigations = 0;
}

void CPellixEventManager::OnFileDownload() {
  if (m_nNavigations == 1 && m_nState != Idle) {
    if (m_nState == PageNavigating || m_nState == FrameNavigating) {
      // Holds the object through the call, because CompleteNavigation receives a raw pointer and
      // resets m_spCurrent.
      const ComPtr<IDispatch> current = m_spCurrent;
      CompleteNavigation(current.Get(), LocationUrl(current.Get()));
    } else {
      CompleteRefresh();
    }
    // Lowers the count here, as OnDocumentComplete does for a navigation that ends in a document.
    --m_nNavigations;
  }
  if (m_nNavigations < 0) m_nNavigations = 0;
}

void CPellixEventManager::BeginNavigation(IDispatch* object, const std::u16string& url, const std::u16string& path) {
  if (path == u"1.") {
    m_pListener->OnPageNavigateBegin(object, url);
    AfterListenerCall();
    m_nState = PageNavigating;
  } else {
    m_pListener->OnFrameNavigateBegin(object, url, path);
    AfterListenerCall();
    m_nState = FrameNavigating;
  }
  m_spCurrent = ComPtr<IDispatch>(object);
}

void CPellixEventManager::CompleteNavigation(IDispatch* object, const std::u16string& url) {
  if (m_nState == FrameNavigating) {
    m_pListener->OnFrameNavigateComplete(object, url);
    AfterListenerCall();
  } else if (m_nState == PageNavigating) {
    m_pListener->OnPageNavigateComplete(object, url);
    AfterListenerCall();
  }
  m_nState = Idle;
  m_spCurrent.Reset();
}

// In a navigating or idle state this returns early and leaves m_spCurrent alone, so
// OnDownloadComplete can call it whenever the downloads reach zero.
void CPellixEventManager::CompleteRefresh() {
  if (m_nState == PageRefreshing) {
    m_pListener->OnPageRefreshComplete();
  } else if (m_nState == FrameRefreshing) {
    m_pListener->OnFrameRefreshComplete();
  } else {
    return;
  }
  AfterListenerCall();
  m_nState = Idle;
  m_spCurrent.Reset();
}

bool CPellixEventManager::Matches(IDispatch* target, IDispatch* node) {
  if (target == nullptr && node == nullptr) return true;
  if (target != nullptr && node != nullptr && ombrix::com::IsSameObject(target, node)) return true;
  const ComPtr<IWebBrowser2> browser = AsWebBrowser(node);
  READYSTATE state = READYSTATE_COMPLETE;
  // A loading browser matches whatever the target is; one whose state cannot be read does not
  // match on this ground.
  return browser && SUCCEEDED(browser->get_ReadyState(&state)) && state != READYSTATE_COMPLETE;
}

CPellixEventManager::FrameSearch CPellixEventManager::FindFrame(IDispatch* target, const std::u16string& prefix,
                                                                IDispatch* node) {
  // The node is tested before its frames, so a parent wins over its children.
  if (Matches(target, node)) return {true, prefix, ComPtr<IDispatch>(node)};
  const ComPtr<IWebBrowser2> browser = AsWebBrowser(node);
  if (!browser) return {};
  ComPtr<IDispatch> document;
  if (FAILED(browser->get_Document(document.ReleaseAndGetAddressOf())) || !document) return {};
  const ComPtr<IOleContainer> container = document.As<IOleContainer>();
  ComPtr<IEnumUnknown> embeddings;
  if (!container || FAILED(container->EnumObjects(OLECONTF_EMBEDDINGS, embeddings.ReleaseAndGetAddressOf())) ||
      !embeddings) {
    return {};
  }
  int n = 0;
  for (;;) {
    ComPtr<IUnknown> embedded;
    ULONG fetched = 0;
    if (embeddings->Next(1, embedded.ReleaseAndGetAddressOf(), &fetched) != S_OK || fetched != 1) break;
    ComPtr<IDispatch> frame;
    // Embedded objects that are not browsers are skipped before n is raised, so they take no
    // number in the path.
    if (!embedded.As<IWebBrowser2>() || FAILED(embedded.As(&frame))) continue;
    ++n;
    // From prefix "1." the second frame is searched as "1.2.", and its own first frame as
    // "1.2.1.".
    FrameSearch found = FindFrame(target, prefix + ombrix::Utf8ToWide(std::to_string(n)) + u".", frame.Get());
    if (found.found) return found;
  }
  return {};
}
