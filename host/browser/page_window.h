// The window object of one page or frame: IHTMLWindow2 over the page's script environment.
// Scripts see it as their global object, with document, location, parent, top, frames,
// alert, confirm and prompt (modal dialogs owned by the frame window), open, close and
// opener (other windows, see browser_window.h), setTimeout, setInterval and their
// clear functions. From COM, its names are the environment's globals: GetIDsOfNames finds a
// global that exists, and EnsureName (IDispatchEx::GetDispID with fdexNameEnsure) makes a
// new one, which a property put then stores, so scripts see what COM puts there. A window
// lives as long as its page; Close ends its timers and its environment.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/browser/page_window_base.h"
#include "host/dom/dispatch_members.h"
#include "host/page/page_objects.h"
#include "host/page/window_messages.h"
#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_ex.h"
#include "platform/com/object.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {

namespace page {
class PageObjects;
}  // namespace page

namespace script {
class ScriptWindow;
struct DocumentNames;
}  // namespace script

class BrowserWindow;
class WebBrowserObject;

class PageWindow : public com::ComObjectRoot<com::ApartmentThreaded>, public PageWindowBase {
 public:
  using Interfaces = com::InterfaceList<IHTMLWindow2, IHTMLFramesCollection2, com::Via<IDispatch, IHTMLWindow2>,
                                        IDispatchEx>;

  PageWindow(BrowserWindow& host, WebBrowserObject& browser, IHTMLDocument2* document);
  ~PageWindow();

  static com::ComPtr<IHTMLWindow2> Create(BrowserWindow& host, WebBrowserObject& browser, IHTMLDocument2* document);
  static PageWindow* From(IHTMLWindow2* window) { return static_cast<PageWindow*>(window); }

  // Gives the environment its globals, once the object is complete.
  HRESULT FinalConstruct();
  void Close();
  bool closed() const { return m_script == nullptr; }
  // Runs a script of the page as a document of the debugging service.
  void RunScript(const script::DocumentNames& names, std::u16string_view text);
  // The page's scripts have run (DOMContentLoaded), and the page has loaded with its frames
  // (readyState "complete" and the window's load event).
  void DocumentParsed();
  void PageLoaded();
  // The page moved from one fragment of its address to another: hashchange.
  void FragmentChanged(const std::u16string& oldUrl, const std::u16string& newUrl);
  // The dispatch id of a global, made when ensure is set and the global does not exist.
  HRESULT FindName(std::u16string_view name, bool ensure, DISPID* id) override;
  // The origin of the page (see window_origin.h): its own, else its parent's.
  std::optional<std::u16string> Origin() const;
  // postMessage across threads (see host/page/window_messages.h): the data copied by this
  // page as the sender, and the message event at this page as the target.
  std::optional<page::CopiedMessage> CopyMessage(const VARIANT& data);
  void ReceiveMessage(const page::CopiedMessage& message, const std::string& wanted, IDispatch* source);

  // IDispatch
  HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;
  // IDispatchEx
  HRESULT InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   IServiceProvider* caller) override;
  // Its own members, then the names COM made.
  HRESULT GetMemberName(DISPID id, BSTR* name) override;
  // IHTMLWindow2
  HRESULT get_location(IHTMLLocation** location) override;
  HRESULT alert(BSTR message) override;
  HRESULT setTimeout(BSTR code, LONG milliseconds, VARIANT* language, LONG* id) override;
  HRESULT clearTimeout(LONG id) override;
  HRESULT execScript(BSTR code, BSTR language, VARIANT* result) override;

 private:
  // A timer that calls callback (a script function or a text of script) once or repeatedly.
  LONG StartTimer(const VARIANT& callback, LONG milliseconds, bool repeat);
  void StopTimer(LONG id);
  IHTMLWindow2* WindowOf(WebBrowserObject* browser) const;
  // Whether the script of the calling window may use member id of this window: its own
  // scripts and the host always, another window's scripts when both have one origin, or for
  // the few members that a browser leaves open across origins.
  bool CallerMayUse(DISPID id, WORD flags) const;
  script::DocumentNames Names(std::u16string_view title) const;
  void DefineDialogs();
  // open, close and opener.
  void DefineWindowOpening();
  page::PageHooks Hooks();
  void LoadScript(std::u16string url, std::function<void(bool loaded)> done);

  BrowserWindow& m_host;
  com::ComPtr<IHTMLLocation> m_location;
  std::unique_ptr<script::ScriptWindow> m_script;
  std::unique_ptr<page::PageObjects> m_objects;  // goes before m_script
  std::set<LONG> m_timers;
  // Native functions given to scripts reach the window through this; Close resets it.
  std::shared_ptr<PageWindow*> m_self;
};

}  // namespace ombrix::host
