/*
 * Opens browser windows on the test pages and turns browser events into short texts. EventRecorder
 * connects a Dispatch object to the browser's connection point; its Invoke passes each event to
 * Sink::Record, which stores the text and then calls the handler. The Dispatch object is
 * reference-counted and may outlive the recorder, so it points back to the Sink with a plain
 * pointer that the recorder's destructor clears.
 */
#include "tests/support/host_fixture.h"

#include <mutex>

#include "platform/base/text_conversion.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "host/script/host_com_module.h"

namespace ombrix::test {
namespace {

std::filesystem::path PagesFolder() { return std::filesystem::path(OMBRIX_TEST_SOURCE_DIR) / "tests/pages"; }

// Follows by-reference variants to the string and keeps what comes after the last slash:
// "/pages/a.html" gives "a.html", and an address ending in a slash gives an empty text. A
// javascript: address stays whole, as slashes in it can belong to the script. Anything but a
// string gives "?".
std::string ShortAddress(const VARIANT* value) {
  while (value && value->vt == (VT_BYREF | VT_VARIANT)) value = value->pvarVal;
  if (value == nullptr || value->vt != VT_BSTR) return "?";
  std::string url = WideToUtf8(std::u16string(value->bstrVal, SysStringLen(value->bstrVal)));
  const std::size_t slash = url.find_last_of('/');
  return slash == std::string::npos || url.starts_with("javascript:") ? url : url.substr(slash + 1);
}

std::string EventName(DISPID id) {
  switch (id) {
    case DISPID_BEFORENAVIGATE2: return "BeforeNavigate2";
    case DISPID_NAVIGATECOMPLETE2: return "NavigateComplete2";
    case DISPID_DOCUMENTCOMPLETE: return "DocumentComplete";
    case DISPID_DOWNLOADBEGIN: return "DownloadBegin";
    case DISPID_DOWNLOADCOMPLETE: return "DownloadComplete";
    case DISPID_PROPERTYCHANGE: return "PropertyChange";
    case DISPID_FILEDOWNLOAD: return "FileDownload";
    case DISPID_ONQUIT: return "OnQuit";
    // An id without a name above keeps its number, so 999 is written as "Event999".
    default: return "Event" + std::to_string(id);
  }
}

}  // namespace

struct EventRecorder::Sink {
  class Dispatch : public com::ComObjectRoot<com::ApartmentThreaded>, public IDispatch {
   public:
    using Interfaces = com::InterfaceList<IDispatch>;
    explicit Dispatch(Sink* owner) : m_owner(owner) {}
    HRESULT GetTypeInfoCount(UINT* count) override {
      *count = 0;
      return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
      // The owner is null once the recorder is gone; a late event is then accepted and dropped.
      if (m_owner) m_owner->Record(id, params);
      return S_OK;
    }
    Sink* m_owner;
  };

  // Not counted as a reference: the browser must outlive the events, since Record compares their
  // senders with it.
  IWebBrowser2* browser = nullptr;
  com::ComPtr<IConnectionPoint> point;
  com::ComPtr<com::ComObject<Dispatch>> dispatch;
  DWORD cookie = 0;
  // Guards events only, not the handler.
  mutable std::mutex mutex;
  std::vector<std::string> events;
  std::function<void(DISPID, DISPPARAMS*)> handler;

  void Record(DISPID id, DISPPARAMS* params) {
    std::string text = EventName(id);
    if (id == DISPID_BEFORENAVIGATE2 || id == DISPID_NAVIGATECOMPLETE2 || id == DISPID_DOCUMENTCOMPLETE) {
      // Arguments arrive in reverse order, so the first one, the sending browser object, is last
      // in rgvarg and the address is just before it. With 7 arguments they are at 6 and 5.
      const VARIANT* object = &params->rgvarg[params->cArgs - 1];
      const bool top = object->vt == VT_DISPATCH && com::IsSameObject(object->pdispVal, browser);
      text += "(" + std::string(top ? "top " : "frame ") + ShortAddress(&params->rgvarg[params->cArgs - 2]) + ")";
    }
    {
      // The lock ends before the handler runs, so a handler can call events() or Clear() without a
      // deadlock.
      std::lock_guard lock(mutex);
      events.push_back(text);
    }
    if (handler) handler(id, params);
  }
};

EventRecorder::EventRecorder(IWebBrowser2* browser) : m_sink(std::make_shared<Sink>()) {
  m_sink->browser = browser;
  com::ComObject<Sink::Dispatch>::Create(host::hostComModule(), &m_sink->dispatch, m_sink.get());
  com::ComPtr<IConnectionPointContainer> container;
  browser->QueryInterface(container.ReleaseAndGetAddressOf());
  container->FindConnectionPoint(DIID_DWebBrowserEvents2, m_sink->point.ReleaseAndGetAddressOf());
  // The cookie identifies this subscription and is what Unadvise needs to end it.
  m_sink->point->Advise(static_cast<IDispatch*>(m_sink->dispatch.Get()), &m_sink->cookie);
}

EventRecorder::~EventRecorder() {
  // Cleared before Unadvise, so that no event can reach the Sink while it is being torn down.
  m_sink->dispatch->m_owner = nullptr;
  if (m_sink->point) m_sink->point->Unadvise(m_sink->cookie);
}

std::vector<std::string> EventRecorder::events() const {
  std::lock_guard lock(m_sink->mutex);
  return m_sink->events;
}

void EventRecorder::Clear() {
  std::lock_guard lock(m_sink->mutex);
  m_sink->events.clear();
}

// Takes no lock, and Record reads the handler without one, so set it on the thread that delivers
// the events.
void EventRecorder::OnEvent(std::function<void(DISPID, DISPPARAMS*)> handler) { m_sink->handler = std::move(handler); }

HostFixture::HostFixture() { m_server.ServeFolder("/pages/", PagesFolder()); }

std::u16string HostFixture::FileUrl(const std::string& page) const {
  return Utf8ToWide("file://" + (PagesFolder() / page).string());
}

std::u16string HostFixture::HttpUrl(const std::string& page) const {
  return Utf8ToWide(m_server.Url("/pages/" + page));
}

std::unique_ptr<host::BrowserWindow> HostFixture::Open(const std::u16string& url, host::BrowserOptions options) {
  auto window = std::make_unique<host::BrowserWindow>(url, std::move(options));
  window->WaitUntilSettled(std::chrono::seconds(20));
  return window;
}

}  // namespace ombrix::test
