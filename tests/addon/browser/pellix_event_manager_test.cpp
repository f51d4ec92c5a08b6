/*
 * Feeds sequences of browser events to the event manager and compares the notifications that come
 * out with the expected text. Fake browsers and documents form a tree which the manager can walk
 * from the top browser to number a frame's path, and their ready states tell it which browser is
 * loading. The fakes do not change state themselves, so a test sets the ready state by hand before
 * the event that depends on it. The fixture wraps each event's arguments and passes them to
 * OnBrowserEvent; the manager answers through the recording listener, whose log the tests read.
 * The manager's counters are checked as well, since they must come back to zero once a load is
 * over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "addon/browser/pellix_event_manager.h"
#include "host/browser/event_arguments.h"
#include "host/script/host_com_module.h"
#include "host/dom/unknown_enumerator.h"
#include "platform/base/text_conversion.h"
#include "platform/com/object.h"
#include "platform/com/ole_container.h"
#include "tests/support/web_browser_stub.h"

namespace {

using ombrix::com::ComObject;
using ombrix::com::ComPtr;
using ombrix::host::EventArguments;

class FakeBrowser;

// A document that lists the browser objects of its frames.
class FakeDocument : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                     public ombrix::test::DispatchStub<IDispatch>,
                     public IOleContainer {
 public:
  using Interfaces = ombrix::com::InterfaceList<IDispatch, IOleContainer, IParseDisplayName>;

  // The order here decides the numbers in a frame's path: the first browser in the list is 1, the
  // next 2.
  std::vector<ComPtr<IUnknown>> frames;

  HRESULT ParseDisplayName(IBindCtx*, LPOLESTR, ULONG*, IMoniker**) override { return E_NOTIMPL; }
  HRESULT EnumObjects(DWORD, IEnumUnknown** objects) override {
    return ombrix::dom::UnknownEnumerator::Create(frames, objects);
  }
  HRESULT LockContainer(BOOL) override { return S_OK; }
};

class FakeBrowser : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>,
                    public ombrix::test::WebBrowserStub {
 public:
  using Interfaces = ombrix::com::InterfaceList<IWebBrowser2, IWebBrowserApp, IWebBrowser, IDispatch>;

  // Complete by default, so that a new browser is not mistaken for the one that is loading. A test
  // marks the loading browser by changing this.
  READYSTATE readyState = READYSTATE_COMPLETE;
  std::u16string location;
  ComPtr<IDispatch> document;

  HRESULT get_ReadyState(READYSTATE* state) override {
    *state = readyState;
    return S_OK;
  }
  // The caller owns the new string and must free it.
  HRESULT get_LocationURL(BSTR* url) override {
    *url = SysAllocString(location.c_str());
    return S_OK;
  }
  // The caller receives a reference of its own. A browser without a document, such as the
  // fixture's inner frame, still answers S_OK, with null.
  HRESULT get_Document(IDispatch** out) override {
    *out = document.Get();
    if (*out) (*out)->AddRef();
    return S_OK;
  }
};

template <class T>
ComPtr<ComObject<T>> Make() {
  ComPtr<ComObject<T>> object;
  ComObject<T>::Create(ombrix::host::hostComModule(), &object);
  return object;
}

// Records the notifications as text: name, path, address, and which object.
class RecordingListener : public IPellixEvents {
 public:
  // Runs parallel to objects: Add appends one element to both. Tests that clear only the log leave
  // the earlier objects in place, so the indices no longer match after that.
  std::vector<std::string> log;
  // Plain pointers without a reference, kept only to compare identities.
  std::vector<IDispatch*> objects;

  void OnPageNavigateBegin(IDispatch* frame, const std::u16string& url) override { Add("PageNavigateBegin", frame, url); }
  void OnPageNavigateComplete(IDispatch* frame, const std::u16string& url) override {
    Add("PageNavigateComplete", frame, url);
  }
  void OnFrameNavigateBegin(IDispatch* frame, const std::u16string& url, const std::u16string& path) override {
    Add("FrameNavigateBegin " + ombrix::WideToUtf8(path), frame, url);
  }
  void OnFrameNavigateComplete(IDispatch* frame, const std::u16string& url) override {
    Add("FrameNavigateComplete", frame, url);
  }
  void OnPageRefreshBegin(IDispatch* frame, const std::u16string& url) override { Add("PageRefreshBegin", frame, url); }
  // The notification names no browser, so null is recorded to keep the two lists the same length.
  void OnPageRefreshComplete() override { Add("PageRefreshComplete", nullptr, u""); }
  void OnFrameRefreshBegin(IDispatch* frame, const std::u16string& url, const std::u16string& path) override {
    Add("FrameRefreshBegin " + ombrix::WideToUtf8(path), frame, url);
  }
  void OnFrameRefreshComplete() override { Add("FrameRefreshComplete", nullptr, u""); }
  void OnReserved() override { Add("Reserved", nullptr, u""); }

 private:
  void Add(const std::string& what, IDispatch* frame, const std::u16string& url) {
    log.push_back(url.empty() ? what : what + " " + ombrix::WideToUtf8(url));
    objects.push_back(frame);
  }
};

// The using declarations make these members public, so that a test can read the counters and put a
// browser in place directly.
class TestableManager : public CPellixEventManager {
 public:
  using CPellixEventManager::CPellixEventManager;
  using CPellixEventManager::m_nDownloads;
  using CPellixEventManager::m_nNavigations;
  using CPellixEventManager::m_nState;
  using CPellixEventManager::m_spWebBrowser;
};

// A top-level browser showing a page with two frames, the second holding one inline frame.
class EventManagerTest : public ::testing::Test {
 protected:
  // With top as "1.", the tree gives left the path "1.1.", right "1.2." and inner "1.2.1.". Only
  // top and right get a location, the two whose address the manager has to ask for in these tests.
  EventManagerTest() {
    top = Make<FakeBrowser>();
    left = Make<FakeBrowser>();
    right = Make<FakeBrowser>();
    inner = Make<FakeBrowser>();
    auto topDocument = Make<FakeDocument>();
    auto rightDocument = Make<FakeDocument>();
    topDocument->frames = {Unknown(left), Unknown(right)};
    rightDocument->frames = {Unknown(inner)};
    top->document = ComPtr<IDispatch>(static_cast<IDispatch*>(topDocument.Get()));
    right->document = ComPtr<IDispatch>(static_cast<IDispatch*>(rightDocument.Get()));
    left->document = ComPtr<IDispatch>(static_cast<IDispatch*>(Make<FakeDocument>().Get()));
    top->location = u"http://h/top.html";
    right->location = u"http://h/right.html";
    manager.m_spWebBrowser = ComPtr<IWebBrowser2>(top.Get());
  }

  static ComPtr<IUnknown> Unknown(const ComPtr<ComObject<FakeBrowser>>& browser) {
    return ComPtr<IUnknown>(static_cast<IWebBrowser2*>(browser.Get()));
  }
  static IDispatch* Disp(const ComPtr<ComObject<FakeBrowser>>& browser) { return browser.Get(); }

  // The arguments are taken by value, so the parameter block they hold stays valid until
  // OnBrowserEvent returns.
  void Send(DISPID id, EventArguments arguments) {
    manager.OnBrowserEvent(id, IID_NULL, 0, DISPATCH_METHOD, arguments.params(), nullptr, nullptr, nullptr);
  }
  void BeforeNavigate(IDispatch* browser, std::u16string_view url) {
    Send(DISPID_BEFORENAVIGATE2, EventArguments::BeforeNavigate2(browser, url));
  }
  void NavigateComplete(IDispatch* browser, std::u16string_view url) {
    Send(DISPID_NAVIGATECOMPLETE2, EventArguments::NavigateComplete2(browser, url));
  }
  void DocumentComplete(IDispatch* browser, std::u16string_view url) {
    Send(DISPID_DOCUMENTCOMPLETE, EventArguments::DocumentComplete(browser, url));
  }
  void DownloadBegin() { Send(DISPID_DOWNLOADBEGIN, EventArguments()); }
  void DownloadComplete() { Send(DISPID_DOWNLOADCOMPLETE, EventArguments()); }

  // One frame's part of a page load, as the host sends it.
  void LoadFrame(const ComPtr<ComObject<FakeBrowser>>& frame, std::u16string_view url) {
    BeforeNavigate(Disp(frame), url);
    // The frame is loading from here until just before its DocumentComplete, so both download
    // events and NavigateComplete2 meet it in that state.
    frame->readyState = READYSTATE_LOADING;
    DownloadBegin();
    NavigateComplete(Disp(frame), url);
    DownloadComplete();
    frame->readyState = READYSTATE_COMPLETE;
    DocumentComplete(Disp(frame), url);
  }

  // Sends the nested order of a real load: right begins before inner and completes after it, and
  // top encloses them all. At the deepest point three navigations and three downloads are open,
  // those of top, right and inner. Each begin has its matching end, so tests can call this first
  // to start from a manager at rest.
  void LoadTopWithFrames() {
    BeforeNavigate(Disp(top), u"http://h/top.html");
    top->readyState = READYSTATE_LOADING;
    DownloadBegin();
    NavigateComplete(Disp(top), u"http://h/top.html");
    LoadFrame(left, u"http://h/left.html");
    BeforeNavigate(Disp(right), u"http://h/right.html");
    right->readyState = READYSTATE_LOADING;
    DownloadBegin();
    NavigateComplete(Disp(right), u"http://h/right.html");
    LoadFrame(inner, u"http://h/inner.html");
    DownloadComplete();
    right->readyState = READYSTATE_COMPLETE;
    DocumentComplete(Disp(right), u"http://h/right.html");
    DownloadComplete();
    top->readyState = READYSTATE_COMPLETE;
    DocumentComplete(Disp(top), u"http://h/top.html");
  }

  ComPtr<ComObject<FakeBrowser>> top, left, right, inner;
  RecordingListener listener;
  // Must be declared after the listener whose address it takes: members are destroyed in reverse
  // order, so the listener outlives the manager.
  TestableManager manager{&listener};
};

// The events of the three frames must leave no trace in the log, because they belong to the page's
// own load. The page's completion is reported once, with top as its object.
TEST_F(EventManagerTest, PageWithFramesGivesOneBeginAndOneCompleteAfterTheLastDocument) {
  LoadTopWithFrames();
  EXPECT_EQ(listener.log,
            (std::vector<std::string>{"PageNavigateBegin http://h/top.html", "PageNavigateComplete http://h/top.html"}));
  EXPECT_EQ(listener.objects[0], Disp(top));
  EXPECT_EQ(listener.objects[1], Disp(top));
  EXPECT_EQ(manager.m_nState, 0);
  EXPECT_EQ(manager.m_nNavigations, 0);
  EXPECT_EQ(manager.m_nDownloads, 0);
}

// After the page has loaded, the same frame events that were silent during the load are reported.
// The path reads from the top: "1." is the top browser, "2." its second frame.
TEST_F(EventManagerTest, LinkInTheSecondFrameIsAFrameNavigationWithItsPath) {
  LoadTopWithFrames();
  listener.log.clear();
  LoadFrame(right, u"http://h/next.html");
  EXPECT_EQ(listener.log, (std::vector<std::string>{"FrameNavigateBegin 1.2. http://h/next.html",
                                                    "FrameNavigateComplete http://h/next.html"}));
}

// The path "1.2.1." is built level by level: the top browser, its second frame, and the first
// frame inside that one.
TEST_F(EventManagerTest, NestedFrameHasAThreePartPath) {
  LoadTopWithFrames();
  listener.log.clear();
  LoadFrame(inner, u"http://h/inner2.html");
  ASSERT_EQ(listener.log.size(), 2u);
  EXPECT_EQ(listener.log[0], "FrameNavigateBegin 1.2.1. http://h/inner2.html");
}

// A refresh sends no BeforeNavigate2, so a download that begins with no navigation open is what
// reveals it. The open downloads go 1, 2, 1, 0: the begin is reported at the first step and the
// completion only at the return to zero.
TEST_F(EventManagerTest, RefreshBeginsAtTheFirstDownloadAndEndsAtTheLast) {
  LoadTopWithFrames();
  listener.log.clear();
  // Must precede the first DownloadBegin, which looks for the browser that is loading.
  top->readyState = READYSTATE_LOADING;
  DownloadBegin();
  DownloadBegin();
  DownloadComplete();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"PageRefreshBegin http://h/top.html"}));
  DownloadComplete();
  top->readyState = READYSTATE_COMPLETE;
  EXPECT_EQ(listener.log,
            (std::vector<std::string>{"PageRefreshBegin http://h/top.html", "PageRefreshComplete"}));
}

// Download events carry neither an object nor an address. The frame is found by its ready state,
// and the address in the log is the location that the fixture gave to right.
TEST_F(EventManagerTest, RefreshOfAFrameFindsTheLoadingFrame) {
  LoadTopWithFrames();
  listener.log.clear();
  right->readyState = READYSTATE_LOADING;
  DownloadBegin();
  DownloadComplete();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"FrameRefreshBegin 1.2. http://h/right.html", "FrameRefreshComplete"}));
}

// Such addresses do not start a page load that would end in a DocumentComplete. If they were
// counted, the navigation counter would stay above zero.
TEST_F(EventManagerTest, PseudoAddressesInAnyCaseChangeNothing) {
  for (const char16_t* url : {u"javascript:void(0)", u"JavaScript:alert(1)", u"VBSCRIPT:x", u"view-source:http://h/"}) {
    BeforeNavigate(Disp(top), url);
  }
  EXPECT_TRUE(listener.log.empty());
  EXPECT_EQ(manager.m_nNavigations, 0);
  EXPECT_EQ(manager.m_nState, 0);
}

// The second event replaces no notification and adds no count, so a single DocumentComplete is
// enough to end the load. The begin keeps the first address, a.html, while the completion carries
// the one that came with DocumentComplete, b.html.
TEST_F(EventManagerTest, TwoBeforeNavigateForOneObjectCountOnce) {
  BeforeNavigate(Disp(top), u"http://h/a.html");
  BeforeNavigate(Disp(top), u"http://h/b.html");
  EXPECT_EQ(manager.m_nNavigations, 1);
  DocumentComplete(Disp(top), u"http://h/b.html");
  EXPECT_EQ(listener.log,
            (std::vector<std::string>{"PageNavigateBegin http://h/a.html", "PageNavigateComplete http://h/b.html"}));
}

// A file download brings no DocumentComplete, so FileDownload has to end the navigation. That
// event has no address, so the completion reports top's location, top.html, and not file.zip. The
// DownloadComplete that follows must not report a second completion.
TEST_F(EventManagerTest, DownloadEndsAtFileDownloadWithTheCurrentObjectsAddress) {
  BeforeNavigate(Disp(top), u"http://h/file.zip");
  DownloadBegin();
  Send(DISPID_FILEDOWNLOAD, EventArguments::FileDownload(false));
  DownloadComplete();
  EXPECT_EQ(listener.log,
            (std::vector<std::string>{"PageNavigateBegin http://h/file.zip", "PageNavigateComplete http://h/top.html"}));
  EXPECT_EQ(manager.m_nNavigations, 0);
  EXPECT_EQ(manager.m_nState, 0);
}

TEST_F(EventManagerTest, FrameThatCannotBePlacedIsPlacedAtTheFirstDownload) {
  // An object that is not in the tree and a complete page: nothing matches at BeforeNavigate2.
  auto stranger = Make<FakeBrowser>();
  // The address must be remembered although nothing is reported yet. The later download supplies
  // the place, path "1.2.", and the object reported is then right, the browser found loading, and
  // not the stranger.
  BeforeNavigate(Disp(stranger), u"http://h/late.html");
  EXPECT_TRUE(listener.log.empty());
  right->readyState = READYSTATE_LOADING;
  DownloadBegin();
  EXPECT_EQ(listener.log, (std::vector<std::string>{"FrameNavigateBegin 1.2. http://h/late.html"}));
  EXPECT_EQ(listener.objects[0], Disp(right));
}

// Each of these events comes to a new manager without its begin. The counters must stay at zero: a
// negative count would upset the balance of the next load.
TEST_F(EventManagerTest, UnbalancedEventsAreClampedAndSendNothing) {
  DownloadComplete();
  DocumentComplete(Disp(left), u"http://h/left.html");
  Send(DISPID_FILEDOWNLOAD, EventArguments::FileDownload(false));
  EXPECT_TRUE(listener.log.empty());
  EXPECT_EQ(manager.m_nDownloads, 0);
  EXPECT_EQ(manager.m_nNavigations, 0);
}

// Two navigations begin and only one completes, yet the counter must be zero at the end. The top
// document's completion clears what its frames left open, since otherwise the page would wait for
// left forever.
TEST_F(EventManagerTest, TopDocumentCompleteEndsThePageWhileFramesAreStillCounted) {
  BeforeNavigate(Disp(top), u"http://h/top.html");
  top->readyState = READYSTATE_LOADING;
  BeforeNavigate(Disp(left), u"http://h/left.html");  // never completes
  top->readyState = READYSTATE_COMPLETE;
  DocumentComplete(Disp(top), u"http://h/top.html");
  EXPECT_EQ(listener.log,
            (std::vector<std::string>{"PageNavigateBegin http://h/top.html", "PageNavigateComplete http://h/top.html"}));
  EXPECT_EQ(manager.m_nNavigations, 0);
}

// Two separate conditions: first a null parameter block with a browser in place, then valid
// arguments after the browser is gone. In both the event is dropped before anything is counted.
TEST_F(EventManagerTest, NothingHappensWithoutParamsOrBrowser) {
  manager.OnBrowserEvent(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(manager.m_nNavigations, 0);
  manager.m_spWebBrowser.Reset();
  BeforeNavigate(Disp(top), u"http://h/a.html");
  EXPECT_EQ(manager.m_nNavigations, 0);
  EXPECT_TRUE(listener.log.empty());
}

// The first object in the list is a document and takes no number, so a is 1 and b is 2 although b
// stands third.
TEST(FindFrame, NumbersFramesFromOneInEnumerationOrderSkippingOtherObjects) {
  auto top = Make<FakeBrowser>();
  auto a = Make<FakeBrowser>();
  auto b = Make<FakeBrowser>();
  auto document = Make<FakeDocument>();
  auto notABrowser = Make<FakeDocument>();
  document->frames = {ComPtr<IUnknown>(static_cast<IDispatch*>(notABrowser.Get())),
                      ComPtr<IUnknown>(static_cast<IWebBrowser2*>(a.Get())),
                      ComPtr<IUnknown>(static_cast<IWebBrowser2*>(b.Get()))};
  top->document = ComPtr<IDispatch>(static_cast<IDispatch*>(document.Get()));
  // The prefix "1." is the path of the browser where the search starts; the frame's number is
  // added to it, giving "1.2.".
  const auto found = CPellixEventManager::FindFrame(b.Get(), u"1.", top.Get());
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.path, u"1.2.");
  EXPECT_TRUE(ombrix::com::IsSameObject(found.object.Get(), b.Get()));
  // An object outside the tree is reported as not found, even though other frames exist.
  EXPECT_FALSE(CPellixEventManager::FindFrame(Make<FakeBrowser>().Get(), u"1.", top.Get()).found);
  EXPECT_TRUE(CPellixEventManager::Matches(nullptr, nullptr));
  // With null as the target the search goes by ready state instead of identity. Top and b are
  // complete, so a is the match, and interactive is enough for it to count as still loading.
  a->readyState = READYSTATE_INTERACTIVE;
  EXPECT_EQ(CPellixEventManager::FindFrame(nullptr, u"1.", top.Get()).path, u"1.1.");
}

}  // namespace
