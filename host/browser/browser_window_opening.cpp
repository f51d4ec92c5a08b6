// The windows that pages open (window.open), their opener, and window.close().
#include "host/browser/browser_window.h"
#include "host/browser/local_resource_policy.h"
#include "host/browser/page_window.h"
#include "host/browser/remote_window.h"
#include "host/browser/web_browser_object.h"
#include "host/settle/settle_signal.h"
#include "platform/inet/url_combine.h"
#include "platform/inet/wininet.h"
#include "platform/user/message_box.h"

namespace ombrix::host {
namespace {

constexpr char16_t kCloseQuestion[] =
    u"The webpage you are viewing is trying to close the window.\n\nDo you want to close this window?";

bool IsOwnTarget(const std::u16string& name) { return name == u"_self" || name == u"_top" || name == u"_parent"; }

}  // namespace

// Returns a copy made under the lock, since an opener on another thread reads this through
// OpenedWindows while the window's own thread goes on.
std::u16string BrowserWindow::shownAddress() const {
  std::lock_guard lock(m_mutex);
  return m_shownAddress;
}

std::u16string BrowserWindow::shownTitle() const {
  std::lock_guard lock(m_mutex);
  return m_shownTitle;
}

bool BrowserWindow::ended() const {
  std::lock_guard lock(m_mutex);
  return m_ended;
}

// Only queues the step, so it may be called from another window's thread. Whether there is still a
// browser to navigate is asked when the task runs, not when it is posted.
void BrowserWindow::NavigateFromOtherWindow(std::u16string url, HistoryStep how) {
  PostTask([this, url = std::move(url), how] {
    if (m_browser) WebBrowserObject::From(m_browser.Get())->NavigateFromPage({url, how});
  });
}

std::vector<OpenedWindow> BrowserWindow::OpenedWindows() const {
  // Under the lock: the window's thread drops them when it ends. (Locks go from the opener to
  // the opened, never back.)
  std::lock_guard lock(m_mutex);
  std::vector<OpenedWindow> windows;
  for (const auto& window : m_opened) {
    windows.push_back({window->shownAddress(), window->shownTitle(), window->name(), window->ended()});
    // Each window is followed by everything opened from it, and the window asked is not in its own
    // list: if it opened B and then C, and B opened D, the result is B, D, C.
    const std::vector<OpenedWindow> further = window->OpenedWindows();
    windows.insert(windows.end(), further.begin(), further.end());
  }
  return windows;
}

// The address is the opener page's to resolve, and to be refused (the page is told as for a
// refused load, and the window opens blank).
std::u16string BrowserWindow::AddressToOpen(WebBrowserObject& opener, const std::u16string& requested) {
  // With no location yet, the requested address serves as its own base; if combining fails, it is
  // used as given.
  const std::u16string& base = opener.location();
  const std::u16string address = inet::CombineUrl(base.empty() ? requested : base, requested, ICU_NO_ENCODE).value_or(requested);
  if (MayLoadResource(base, address)) return address;
  // Posted, so the script runs in a later task of this window and not in the middle of the
  // OpenWindow call that asked for the address.
  PostTask([this, refused = RefusedLoadScript(address)] {
    if (m_browser) RunAddressScript(*WebBrowserObject::From(m_browser.Get()), refused);
  });
  return u"about:blank";
}

com::ComPtr<IDispatch> BrowserWindow::OpenWindow(const std::u16string& url, const std::u16string& name) {
  WebBrowserObject* own = m_browser ? WebBrowserObject::From(m_browser.Get()) : nullptr;
  if (own == nullptr || m_closePending) return nullptr;
  const std::u16string requested = url.empty() ? u"about:blank" : url;
  if (IsOwnTarget(name)) {
    own->NavigateFromPage({requested});
    return RemoteWindow::Create(*this, *this);
  }
  const std::u16string address = AddressToOpen(*own, requested);
  // Only this thread changes the list: reading it needs no lock here.
  for (const auto& window : m_opened) {
    // An ended window is passed over, so its name can be given to a new one. An empty name and
    // _blank match nothing and go on to open another window.
    if (!name.empty() && name != u"_blank" && window->name() == name && !window->ended()) {
      // An empty url only fetches the window already open under that name and leaves its page
      // alone; address would be about:blank here.
      if (!url.empty()) window->NavigateFromOtherWindow(address, HistoryStep::Add());
      return RemoteWindow::Create(*window, *this);
    }
  }
  // Tested after the search by name, so a window already open can still be reached when the list
  // is full.
  if (m_opened.size() >= kMaxOpenedWindows) return nullptr;
  BrowserOptions options = m_options;
  options.opener = this;
  options.closing = nullptr;  // the front end's word on its own window
  options.name = name == u"_blank" ? std::u16string() : name;
  auto opened = std::make_unique<BrowserWindow>(address, std::move(options));
  // Made before the move below, which leaves opened empty. The lock is taken only for adding to
  // the list, not while the window is being built.
  com::ComPtr<IDispatch> object = RemoteWindow::Create(*opened, *this);
  std::lock_guard lock(m_mutex);
  m_opened.push_back(std::move(opened));
  return object;
}

PageWindow* BrowserWindow::topPageWindow() const {
  IHTMLWindow2* window = m_browser ? WebBrowserObject::From(m_browser.Get())->pageWindow() : nullptr;
  return window ? PageWindow::From(window) : nullptr;
}

com::ComPtr<IDispatch> BrowserWindow::OpenerObject() {
  return m_options.opener ? RemoteWindow::Create(*m_options.opener, *this) : nullptr;
}

void BrowserWindow::CloseOpenedWindow() {
  {
    std::lock_guard lock(m_mutex);
    if (m_ended) return;
    // Set before Notify, so that whoever it wakes finds the flag. The lock is released first, as
    // neither Notify nor RequestClose is called with it held.
    m_closing = true;
  }
  SettleSignal::Process().Notify();
  RequestClose();
}

// A window opened by script closes without a question. In any other, the question is either listed
// as refused, which leaves the window open, or put to the user, where only Yes closes it.
void BrowserWindow::CloseFromPage() {
  if (openedByScript()) return CloseOpenedWindow();
  if (m_options.answerDialogs) {
    m_dialogs.ListRefused(PageDialogKind::Close, kCloseQuestion);
    return;
  }
  if (MessageBoxW(m_frame, kCloseQuestion, u"Windows Internet Explorer", MB_YESNO | MB_ICONQUESTION) == IDYES)
    RequestClose();
}

}  // namespace ombrix::host
