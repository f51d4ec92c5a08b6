// The browser object of a window (top level) or of one frame or inline frame: IWebBrowser2
// with its named properties, IServiceProvider (the frame window through SID_SShellBrowser,
// the top-level browser through SID_SWebBrowserApp), IOleWindow (the frame window) and the
// DWebBrowserEvents2 connection point. Navigate and Refresh are queued on the window's thread.
//
// Order of events (the top-level browser's sinks see every one; a frame's own sinks see the
// events that name it):
//   navigation of a browser B (page, frame or inline frame) to an address U:
//     BeforeNavigate2(B, U) [a sink may cancel: nothing else follows], B's ready state
//     becomes loading, DownloadBegin, U is loaded, B's new document and window are put in
//     place, NavigateComplete2(B, U), B's own scripts run (inline and external, in document
//     order), then each frame of B in document order gets this same sequence (nested), then
//     B's ready state becomes complete, DownloadComplete, DocumentComplete(B, U).
//     So a page's scripts never run before its NavigateComplete2.
//   an address that turns out to be a file download (not a page):
//     BeforeNavigate2(B, U), DownloadBegin, FileDownload, DownloadComplete; B keeps its page.
//   a pseudo-address ("javascript:", "vbscript:", "view-source:"):
//     BeforeNavigate2(B, U) only; a javascript: text then runs in B's current window.
//   a refresh of B: B's ready state becomes loading, DownloadBegin, B's address is loaded
//     again, the new document is put in place, PropertyChange with the document property,
//     B's scripts run, each frame of B is refreshed the same way (nested), B's ready state
//     becomes complete, DownloadComplete. No navigation events.
//   a navigation to the address of the page shown with another fragment (#...), or a travel
//     in the history between two such addresses: no load and no navigation events; B's
//     address changes, its window gets hashchange, and its scripts and document stay.
//   the window closes: OnQuit on the top-level browser.
//
// The top-level browser keeps the window's travel log (travel_log.h): its page's addresses,
// which Back, Forward and the pages' history object walk. Frames' navigations stay out of it.
#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/browser/browser_event_source.h"
#include "host/browser/browser_host.h"
#include "host/browser/travel_log.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/com/ole_window.h"
#include "platform/com/service_provider.h"
#include "platform/interfaces/exdisp.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::dom {
class Node;
}

namespace ombrix::host {

// The property whose change tells that a browser's document was replaced without navigation.
inline constexpr char16_t kDocumentChangedProperty[] = u"{265b75c1-4158-11d0-90f6-00c04fd497ea}";
// Frames nest at most this deep below the top-level page; deeper frames stay empty.
inline constexpr int kMaxFrameDepth = 6;
// A window shows at most this many frames in all; further frames stay empty.
inline constexpr int kMaxFramesPerWindow = 100;

class WebBrowserObject : public com::ComObjectRoot<com::ApartmentThreaded>,
                         public IWebBrowser2,
                         public IServiceProvider,
                         public IOleWindow,
                         public IConnectionPointContainer {
 public:
  using Interfaces = com::InterfaceList<IWebBrowser2, IWebBrowserApp, IWebBrowser, IDispatch, IServiceProvider,
                                        IOleWindow, IConnectionPointContainer>;

  WebBrowserObject(BrowserHost* host, WebBrowserObject* parent);
  ~WebBrowserObject();

  static com::ComPtr<IWebBrowser2> Create(BrowserHost* host, WebBrowserObject* parent);
  static WebBrowserObject* From(IWebBrowser2* browser) { return static_cast<WebBrowserObject*>(browser); }

  IDispatch* AsDispatch() { return static_cast<IWebBrowser2*>(this); }
  WebBrowserObject& Top();
  int depth() const;
  const std::u16string& location() const { return m_location; }
  READYSTATE readyState() const { return m_readyState; }
  IHTMLDocument2* document() const { return m_document.Get(); }
  IHTMLWindow2* pageWindow() const { return m_window.Get(); }
  WebBrowserObject* parentBrowser() const { return m_parent; }
  const std::u16string& name() const { return m_name; }
  const std::vector<com::ComPtr<IWebBrowser2>>& frames() const { return m_frames; }

  // The window is closing: fires OnQuit (top level), drops sinks, frames and the page.
  void Close(bool fireQuit);

  struct NavigationRequest {
    NavigationRequest(std::u16string address, HistoryStep step = HistoryStep::Add(), std::optional<PostBody> body = {})
        : url(std::move(address)), how(step), post(std::move(body)) {}
    std::u16string url;  // absolute, or relative to the page shown
    HistoryStep how;
    std::optional<PostBody> post;  // a form's data sent with POST
    // Another engine's page went there on its own (a script, a form, its history): the
    // events follow, with nothing to load; the engine gives the document its content.
    bool shownByEngine = false;
  };
  // A navigation a page asked for (location, forms): queued like Navigate, except that a
  // page from the network may not lead to a file: address, which it is told the way a
  // refused load is.
  void NavigateFromPage(NavigationRequest request);
  // Another engine's page moved within its document (a fragment, history.pushState): the
  // address changes, nothing else.
  void FollowMoveWithinPage(const std::u16string& url);
  // Moves step entries in the window's travel log (0 reloads); nothing past its ends.
  bool Travel(int step);
  TravelLog& travelLog() { return Top().m_travelLog; }

  // After scripts ran: frames that they added to a loaded page get browser objects of their
  // own, whose navigations are queued, and frames whose elements they removed go; the same
  // for every frame's page. The frames stay in the order of their elements.
  void FollowFrameElements();

  // Run on the window's thread by the queued tasks.
  void RunNavigation(NavigationRequest request);
  void RunRefresh();

  // IDispatch (the browser object is not scripted by name)
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // IWebBrowser
  HRESULT GoBack() override { return Travel(-1) ? S_OK : E_FAIL; }
  HRESULT GoForward() override { return Travel(1) ? S_OK : E_FAIL; }
  HRESULT GoHome() override { return E_NOTIMPL; }
  HRESULT GoSearch() override { return E_NOTIMPL; }
  HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData, VARIANT* headers) override;
  HRESULT Refresh() override;
  HRESULT Refresh2(VARIANT* level) override;
  HRESULT Stop() override { return S_OK; }
  HRESULT get_Application(IDispatch** application) override;
  HRESULT get_Parent(IDispatch** parent) override;
  HRESULT get_Container(IDispatch** container) override;
  HRESULT get_Document(IDispatch** document) override;
  HRESULT get_TopLevelContainer(VARIANT_BOOL* topLevel) override;
  HRESULT get_Type(BSTR* type) override;
  HRESULT get_LocationName(BSTR* name) override;
  HRESULT get_LocationURL(BSTR* url) override;
  HRESULT get_Busy(VARIANT_BOOL* busy) override;
  // IWebBrowserApp
  HRESULT Quit() override;
  HRESULT PutProperty(BSTR name, VARIANT value) override;
  HRESULT GetProperty(BSTR name, VARIANT* value) override;
  HRESULT get_Name(BSTR* name) override;
  HRESULT get_HWND(SHANDLE_PTR* window) override;
  HRESULT get_Visible(VARIANT_BOOL* visible) override;
  HRESULT put_Visible(VARIANT_BOOL visible) override;
  // IWebBrowser2
  HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                    VARIANT* headers) override;
  HRESULT ShowBrowserBar(VARIANT* clsid, VARIANT* show, VARIANT* size) override;
  HRESULT get_ReadyState(READYSTATE* state) override;
  HRESULT get_Silent(VARIANT_BOOL* silent) override;
  HRESULT put_Silent(VARIANT_BOOL silent) override;
  // IServiceProvider
  HRESULT QueryService(REFGUID service, REFIID iid, void** object) override;
  // IOleWindow
  HRESULT GetWindow(HWND* window) override;
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  struct Property;
  enum class Load { Navigation, Refresh };

  // Events naming this browser: to its own sinks and to the top-level browser's.
  void FireOwnEvent(DISPID id, EventArguments arguments);
  // Download and property events: to the top-level browser's sinks.
  void FireTopEvent(DISPID id, EventArguments arguments);
  bool Closed() const { return m_host == nullptr; }
  // Puts a new page in place, replacing (and closing) the old one and its frames.
  void ShowPage(const std::u16string& url, std::string_view body);
  void ClosePage();
  void LoadFrames(Load kind);
  // A browser object for a frame element of this page and the address it is to show.
  std::pair<com::ComPtr<IWebBrowser2>, std::u16string> MakeFrame(const dom::Node& element);
  // The frame's first navigation as a task of the window (a refused address: about:blank,
  // and the page is told in a task of its own).
  void QueueFrameNavigation(com::ComPtr<IWebBrowser2> frame, const std::u16string& url);
  void RunPseudoAddress(const std::u16string& url);
  // The address and history change, the page stays (see the order of events above).
  void RunFragmentNavigation(const std::u16string& url, HistoryStep how);
  void EnterInTravelLog(const std::u16string& url, HistoryStep how);
  int CountFramesInWindow();

  BrowserHost* m_host;
  WebBrowserObject* m_parent;  // owns this frame's object
  com::ComPtr<com::ComObject<BrowserEventSource>> m_events;
  com::ComPtr<IHTMLDocument2> m_document;
  com::ComPtr<IHTMLWindow2> m_window;
  std::vector<com::ComPtr<IWebBrowser2>> m_frames;
  // The element of each frame (only compared, never read through) with the address it was
  // given: an element whose src changed gets a new frame, and so does one made where a
  // removed one was.
  struct FrameElement {
    const dom::Node* element;
    std::string src;
    bool operator==(const FrameElement&) const = default;
  };
  std::vector<FrameElement> m_frameElements;
  std::map<std::u16string, std::unique_ptr<Property>> m_properties;
  READYSTATE m_readyState = READYSTATE_UNINITIALIZED;
  std::u16string m_location;
  std::u16string m_name;  // the frame's name attribute
  bool m_silent = false;
  bool m_visible = true;
  TravelLog m_travelLog;  // the top-level browser's
};

}  // namespace ombrix::host
