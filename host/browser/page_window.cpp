/*
 * Wraps a page's script environment in a COM window object, so that scripts and COM callers work
 * on one set of globals. Construction makes the environment, and FinalConstruct then fills it with
 * properties and native functions, which reach the window through a weak token, m_self, and do
 * little or nothing once it is gone. COM callers turn a name into an id with FindName and use it
 * through Invoke, which checks the calling script's origin before it picks a frame, a global or a
 * built-in member. Timers, dialogs, posted tasks and script loads go through the browser window
 * m_host. Close undoes all this and can come while a script of the page is running, so code that
 * runs page script holds a reference or checks closed() afterwards.
 */
#include "host/browser/page_window.h"

#include <algorithm>
#include <array>

#include "host/browser/browser_window.h"
#include "host/browser/browser_modules.h"
#include "host/browser/page_location.h"
#include "host/browser/script_language.h"
#include "host/browser/user_agent.h"
#include "host/browser/web_browser_object.h"
#include "host/browser/window_origin.h"
#include "host/dom/automation_values.h"
#include "host/dom/document_object.h"
#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/text_encoding.h"
#include "host/script/host_com_module.h"
#include "host/script/script_heap.h"
#include "host/script/script_window.h"
#include "platform/com/variant.h"

namespace ombrix::host {
namespace {

// Ids are shared where two names mean one thing: window uses kSelf, and clearInterval uses
// kClearTimeout.
enum MemberId : DISPID {
  kDocument = 1,
  kLocation,
  kParent,
  kTop,
  kSelf,
  kFrames,
  kLength,
  kAlert,
  kSetTimeout,
  kClearTimeout,
  kSetInterval,
  kExecScript,
  kName,
  kToString,
};

// FindName hands out ids from three ranges that must not overlap: the fixed members from 1, made
// names from here, and frame indexes from dom::kFirstIndexDispid. Invoke tells them apart by
// comparison alone.
constexpr DISPID kFirstNameId = 100000;  // below the index ids

// The last field marks a method: Invoke refuses such a member unless the flags hold
// DISPATCH_METHOD, so reading window.alert through COM as a property fails with
// DISP_E_MEMBERNOTFOUND.
constexpr std::array kMembers = {
    dom::DispatchMember{u"document", kDocument, false},   dom::DispatchMember{u"location", kLocation, false},
    dom::DispatchMember{u"parent", kParent, false},       dom::DispatchMember{u"top", kTop, false},
    dom::DispatchMember{u"self", kSelf, false},           dom::DispatchMember{u"window", kSelf, false},
    dom::DispatchMember{u"frames", kFrames, false},       dom::DispatchMember{u"length", kLength, false},
    dom::DispatchMember{u"alert", kAlert, true},          dom::DispatchMember{u"setTimeout", kSetTimeout, true},
    dom::DispatchMember{u"clearTimeout", kClearTimeout, true},
    dom::DispatchMember{u"setInterval", kSetInterval, true},
    dom::DispatchMember{u"clearInterval", kClearTimeout, true},
    dom::DispatchMember{u"execScript", kExecScript, true}, dom::DispatchMember{u"name", kName, false},
    dom::DispatchMember{u"toString", kToString, true},
};

std::u16string FileTail(std::u16string_view url) {
  url = url.substr(0, url.find_first_of(u"?#"));
  const std::size_t slash = url.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? url : url.substr(slash + 1));
}

// The result must not go to VariantClear, which would release a reference that was never added.
VARIANT DispatchValue(IDispatch* object) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  value.pdispVal = object;  // not owned: setProperty copies what it keeps
  return value;
}

}  // namespace

// m_self holds a plain pointer and no reference, so it does not keep the window alive. m_objects
// stays empty until FinalConstruct.
PageWindow::PageWindow(BrowserWindow& host, WebBrowserObject& browser, IHTMLDocument2* document)
    : PageWindowBase(browser, document, kFirstNameId),
      m_host(host),
      m_location(PageLocation::Create(&browser)),
      m_script(host.heap().createWindow()),
      m_self(std::make_shared<PageWindow*>(this)) {}

PageWindow::~PageWindow() { Close(); }

com::ComPtr<IHTMLWindow2> PageWindow::Create(BrowserWindow& host, WebBrowserObject& browser,
                                             IHTMLDocument2* document) {
  com::ComPtr<IHTMLWindow2> window;
  com::ComObject<PageWindow>::CreateInstance(hostComModule(), nullptr, IID_IHTMLWindow2,
                                             window.ReleaseAndGetVoidAddress(), host, browser, document);
  return window;
}

// Can be called more than once: the second call, such as the destructor's after an explicit Close,
// finds m_script empty and returns. The window is deregistered first because that needs the id of
// the script environment.
void PageWindow::Close() {
  if (closed()) return;
  m_host.RemovePageWindow(m_script->id());
  // Goes to the host directly, since PageWindow::StopTimer erases from m_timers and would
  // invalidate this loop's iterator.
  for (const LONG id : m_timers) m_host.StopTimer(static_cast<UINT_PTR>(id));
  m_timers.clear();
  // From here lock() fails in the native functions, hooks and timers. A callback that is already
  // running still holds its own copy of the token, so it must test closed() or m_browser after
  // anything that can close the window.
  m_self.reset();
  m_objects.reset();
  m_script.reset();
  m_browser = nullptr;
}

// Names a script for the debugging service by title, file name and full address; an empty title is
// replaced by the address.
script::DocumentNames PageWindow::Names(std::u16string_view title) const {
  BSTR url = nullptr;
  m_document->get_URL(&url);
  const std::u16string address = dom::ToText(url);
  SysFreeString(url);
  return {std::u16string(title.empty() ? std::u16string_view(address) : title), FileTail(address), address};
}

HRESULT PageWindow::FinalConstruct() {
  // Registered under the environment's id, the same number that CallerMayUse gets for a calling
  // script and looks up with PageWindowOf.
  m_host.AddPageWindow(m_script->id(), this);
  m_script->setComIdentity(static_cast<IHTMLWindow2*>(this));
  m_objects = std::make_unique<page::PageObjects>(*m_script, *dom::DocumentObject::From(m_document.Get()), Hooks());
  // This plain property only hands the object to the script below, which passes it to a function
  // as an argument. The getter and setter keep that argument, so they still reach the object after
  // they have replaced the property.
  m_script->setProperty(u"location", DispatchValue(m_location.Get()));
  m_script->setProperty(u"frames", DispatchValue(static_cast<IHTMLWindow2*>(this)));
  // Assigning to location navigates, as setting its href does.
  m_script->runDocument(Names(u"window"),
                        u"var window = this, self = this;"
                        u"(function (global, location) { Object.defineProperty(global, 'location', {"
                        u"get: function () { return location; }, set: function (href) { location.href = href; }}); })"
                        u"(this, location);");
  WebBrowserObject* parent = m_browser->parentBrowser();
  if (IHTMLWindow2* parentWindow = parent ? WindowOf(parent) : nullptr) {
    m_script->setProperty(u"parent", DispatchValue(parentWindow));
    m_script->setProperty(u"top", DispatchValue(WindowOf(&m_browser->Top())));
  } else {
    // A window with no parent page is its own parent and top, so a script that climbs until
    // window.parent equals window comes to an end.
    m_script->runDocument(Names(u"window"), u"var parent = this, top = this;");
  }
  // Captured weakly in each function: a strong copy would let lock() succeed after Close and yield
  // a pointer to a window that may be destroyed.
  const std::weak_ptr<PageWindow*> self = m_self;
  // Builds the native function for setTimeout (repeat false) or setInterval (repeat true). A delay
  // that is missing or cannot be converted counts as 0, while the text "250" converts to 250.
  const auto timer = [self](bool repeat) {
    return [self, repeat](std::span<const VARIANT> arguments, VARIANT* result) -> HRESULT {
      const auto window = self.lock();
      if (!window || arguments.empty()) return E_INVALIDARG;
      VARIANT delay;
      VariantInit(&delay);
      LONG milliseconds = 0;
      if (arguments.size() > 1 && SUCCEEDED(VariantChangeType(&delay, &arguments[1], 0, VT_I4))) {
        milliseconds = delay.lVal;
      }
      return dom::ReturnInteger((*window)->StartTimer(arguments[0], milliseconds, repeat), result);
    };
  };
  m_script->defineFunction(u"setTimeout", timer(false));
  m_script->defineFunction(u"setInterval", timer(true));
  // One function serves both names because both kinds of timer keep their ids in m_timers. A
  // missing, unconvertible or unknown id is ignored and still returns S_OK.
  const auto clear = [self](std::span<const VARIANT> arguments, VARIANT*) -> HRESULT {
    const auto window = self.lock();
    VARIANT id;
    VariantInit(&id);
    if (window && !arguments.empty() && SUCCEEDED(VariantChangeType(&id, &arguments[0], 0, VT_I4))) {
      (*window)->StopTimer(id.lVal);
    }
    return S_OK;
  };
  m_script->defineFunction(u"clearTimeout", clear);
  m_script->defineFunction(u"clearInterval", clear);
  DefineDialogs();
  DefineWindowOpening();
  return S_OK;
}

void PageWindow::DefineWindowOpening() {
  // Only a top-level browser asks for an opener; in a frame, or when the host has none, the
  // property is not defined here.
  const com::ComPtr<IDispatch> opener = m_browser->parentBrowser() ? nullptr : m_host.OpenerObject();
  if (opener) m_script->setProperty(u"opener", DispatchValue(opener.Get()));
  const std::weak_ptr<PageWindow*> self = m_self;
  m_script->defineFunction(u"open", [self](std::span<const VARIANT> arguments, VARIANT* result) -> HRESULT {
    const auto window = self.lock();
    if (!window) return E_FAIL;
    // An empty variant counts as a missing argument here, so it gives an empty address or target
    // and not whatever text it would convert to.
    const auto text = [&](std::size_t index) {
      return arguments.size() > index && arguments[index].vt != VT_EMPTY ? dom::ToText(arguments[index]) : std::u16string();
    };
    return dom::ReturnObject((*window)->m_host.OpenWindow(text(0), text(1)).Get(), result);
  });
  m_script->defineFunction(u"close", [self](std::span<const VARIANT>, VARIANT*) -> HRESULT {
    const auto window = self.lock();
    if (!window) return E_FAIL;
    // A frame's close() does nothing, as in browsers.
    if ((*window)->m_browser && (*window)->m_browser->parentBrowser() == nullptr) (*window)->m_host.CloseFromPage();
    return S_OK;
  });
}

void PageWindow::DefineDialogs() {
  const std::weak_ptr<PageWindow*> self = m_self;
  const auto text = [](std::span<const VARIANT> arguments, std::size_t index) {
    return arguments.size() > index ? dom::ToText(arguments[index]) : std::u16string();
  };
  m_script->defineFunction(u"alert", [self, text](std::span<const VARIANT> arguments, VARIANT*) -> HRESULT {
    const auto window = self.lock();
    if (!window) return E_FAIL;
    (*window)->m_host.ShowPageDialog(PageDialogKind::Alert, text(arguments, 0));
    return S_OK;
  });
  m_script->defineFunction(u"confirm", [self, text](std::span<const VARIANT> arguments, VARIANT* result) -> HRESULT {
    const auto window = self.lock();
    if (!window) return E_FAIL;
    return dom::ReturnBoolean((*window)->m_host.ShowPageDialog(PageDialogKind::Confirm, text(arguments, 0)), result);
  });
  m_script->defineFunction(u"prompt", [self, text](std::span<const VARIANT> arguments, VARIANT* result) -> HRESULT {
    const auto window = self.lock();
    if (!window) return E_FAIL;
    // The optional separates an empty answer, returned as an empty text, from a cancelled prompt,
    // returned as null.
    const auto answer = (*window)->m_host.ShowPrompt(text(arguments, 0), text(arguments, 1));
    if (answer) return dom::ReturnText(std::u16string_view(*answer), result);
    if (result) result->vt = VT_NULL;  // cancelled
    return S_OK;
  });
}

void PageWindow::RunScript(const script::DocumentNames& names, std::u16string_view text) {
  if (!closed()) m_script->runDocument(names, text);
}

page::PageHooks PageWindow::Hooks() {
  const std::weak_ptr<PageWindow*> self = m_self;
  // Read once, when the hooks are made, so a later change of the emulation does not alter what
  // this page reports.
  const UserAgent agent = UserAgentOf(CurrentEmulation().browserVersion);
  page::PageHooks hooks;
  hooks.userAgent = agent.userAgent;
  hooks.appVersion = agent.appVersion;
  hooks.runScript = [self](std::u16string_view text) {
    if (const auto window = self.lock()) (*window)->RunScript((*window)->Names(u""), text);
  };
  hooks.loadScript = [self](std::u16string url, std::function<void(bool)> done) {
    if (const auto window = self.lock()) (*window)->LoadScript(std::move(url), std::move(done));
  };
  // Matches an element to its window by position: the third frame element has index 2 and so gets
  // the window of frames[2]. Returns null when the element is not in the list or its browser has
  // not been made yet.
  hooks.frameWindow = [self](const dom::Node& element) -> IDispatch* {
    const auto window = self.lock();
    if (!window || (*window)->m_browser == nullptr) return nullptr;
    // Frames are made in the order of the page's frame elements.
    const auto elements = dom::DocumentObject::From((*window)->m_document.Get())->document().FrameElements();
    const auto& frames = (*window)->m_browser->frames();
    const auto at = std::find(elements.begin(), elements.end(), &element);
    const auto index = static_cast<std::size_t>(at - elements.begin());
    if (at == elements.end() || index >= frames.size()) return nullptr;
    return (*window)->WindowOf(WebBrowserObject::From(frames[index].Get()));
  };
  hooks.travel = [self](int step) {
    const auto window = self.lock();
    if (window && (*window)->m_browser) (*window)->m_browser->Travel(step);
  };
  hooks.historyLength = [self] {
    const auto window = self.lock();
    return window && (*window)->m_browser ? (*window)->m_browser->travelLog().length() : 0;
  };
  // A null post means a navigation without a body. Otherwise the body is copied into the request,
  // so the caller's pointer need not outlive this call.
  hooks.navigate = [self](const std::u16string& url, const PostBody* post) {
    const auto window = self.lock();
    if (!window || (*window)->m_browser == nullptr) return;
    (*window)->m_browser->NavigateFromPage({url, HistoryStep::Add(), post ? std::optional(*post) : std::nullopt});
  };
  hooks.followLink = [self](const std::u16string& url, const std::u16string& target) {
    const auto window = self.lock();
    if (window && (*window)->m_browser) (*window)->m_host.FollowLink(*(*window)->m_browser, url, target);
  };
  // The task is dropped without a word when the window has closed.
  hooks.post = [self](std::function<void()> task) {
    if (const auto window = self.lock()) (*window)->m_host.PostTask(std::move(task));
  };
  // The browser window outlives its pages' objects, which drop this hook before they go.
  hooks.postFromAnyThread = [host = &m_host](std::function<void()> task) { host->PostTask(std::move(task)); };
  // Captures nothing but a copy of the default loader settings, so it touches neither the window
  // nor its token.
  hooks.fetch = [loader = LoaderSettings{}](const inet::FetchRequest& request) {
    inet::FetchSettings settings;
    settings.connectTimeout = loader.connectTimeout;
    settings.totalTimeout = loader.totalTimeout;
    return inet::Fetch(request, settings);
  };
  return hooks;
}

// Scripts that scripts insert load one after the other, each in a task of its own, so that
// they run in order of insertion and after the script that inserted them.
void PageWindow::LoadScript(std::u16string url, std::function<void(bool loaded)> done) {
  const std::weak_ptr<PageWindow*> self = m_self;
  m_host.PostTask([self, url = std::move(url), done = std::move(done)] {
    const auto window = self.lock();
    if (!window) return;
    // The script run below can close the window and drop its last outside reference; this one
    // keeps the object valid for the closed() test at the end.
    com::ComPtr<IHTMLWindow2> keepAlive(*window);
    const LoadedResource loaded = (*window)->m_host.Load(url, nullptr);
    // A failed load runs no script but still reports false to done. If the window is gone before
    // the task starts, or the script closes it, done is not called at all.
    if (loaded.ok()) (*window)->RunScript({url, FileTail(url), url}, inet::DecodeBody(loaded.body));
    if (!(*window)->closed()) done(loaded.ok());
  });
}

void PageWindow::DocumentParsed() {
  if (closed()) return;
  m_objects->IndexFrames();
  m_objects->FireDocumentEvent("readystatechange", false);
  m_objects->FireDocumentEvent("DOMContentLoaded", true);
}

void PageWindow::FragmentChanged(const std::u16string& oldUrl, const std::u16string& newUrl) {
  if (closed()) return;
  const std::pair<const char*, std::string> addresses[] = {{"oldURL", WideToUtf8(oldUrl)},
                                                           {"newURL", WideToUtf8(newUrl)}};
  m_objects->FireWindowEvent("hashchange", addresses);
}

void PageWindow::PageLoaded() {
  if (closed()) return;
  // Set before the event fires, so that a handler which reads readyState sees "complete".
  dom::DocumentObject::From(m_document.Get())->SetReadyState(u"complete");
  m_objects->FireDocumentEvent("readystatechange", false);
  // Checked again because a readystatechange handler may have closed the window, which resets
  // m_objects.
  if (!closed()) m_objects->FireWindowEvent("load");
}

LONG PageWindow::StartTimer(const VARIANT& callback, LONG milliseconds, bool repeat) {
  // The variant is shared because the callback may be copied: all copies use one value, and the
  // deleter clears it when the last copy goes.
  std::shared_ptr<VARIANT> action(new VARIANT, [](VARIANT* value) {
    VariantClear(value);
    delete value;
  });
  VariantInit(action.get());
  // Makes an owned copy, following a by-reference variant to its value, so the caller may free its
  // text or function as soon as StartTimer returns.
  VariantCopyInd(action.get(), &callback);
  // The callback needs its own id, which the host returns only after it has taken the callback.
  // Both share this cell, filled in below.
  auto id = std::make_shared<LONG>(0);
  const std::weak_ptr<PageWindow*> self = m_self;
  // Negative delays become 0 before the cast, which would otherwise turn -1 into 4294967295
  // milliseconds.
  const UINT_PTR timer = m_host.StartTimer(
      static_cast<UINT>(std::max<LONG>(milliseconds, 0)), repeat, [self, action, id, repeat] {
        const auto window = self.lock();
        if (!window) return;
        // Holds the window while the callback runs, since the callback may close it.
        com::ComPtr<IHTMLWindow2> keepAlive(*window);
        // A one-shot timer forgets its id before its action runs, so a later clearTimeout with
        // that id finds nothing and cannot stop a newer timer that was given the same number.
        if (!repeat) (*window)->m_timers.erase(*id);
        // A function is called without arguments; any other value is turned into text and run as a
        // script.
        if (action->vt == VT_DISPATCH && action->pdispVal) {
          DISPPARAMS none{};
          VARIANT ignored;
          VariantInit(&ignored);
          action->pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, &none, &ignored, nullptr, nullptr);
          VariantClear(&ignored);
        } else {
          (*window)->RunScript((*window)->Names(u""), dom::ToText(*action));
        }
      });
  *id = static_cast<LONG>(timer);
  m_timers.insert(*id);
  return *id;
}

// Only ids found in m_timers reach the host, so a page cannot stop a timer that another window
// started by passing its number.
void PageWindow::StopTimer(LONG id) {
  if (m_timers.erase(id) > 0) m_host.StopTimer(static_cast<UINT_PTR>(id));
}

IHTMLWindow2* PageWindow::WindowOf(WebBrowserObject* browser) const { return browser ? browser->pageWindow() : nullptr; }

HRESULT PageWindow::FindName(std::u16string_view name, bool ensure, DISPID* id) {
  if (id == nullptr) return E_POINTER;
  *id = DISPID_UNKNOWN;
  // The fixed members come first, so a script global with the same name, such as a redefined
  // alert, is hidden from COM. The comparison is case-sensitive.
  for (const dom::DispatchMember& member : kMembers) {
    if (member.name == name) {
      *id = member.id;
      return S_OK;
    }
  }
  // The name "2" becomes dom::kFirstIndexDispid + 2 whether or not such a frame exists; Invoke
  // finds that out when the id is used.
  if (const auto index = dom::NumericName(name)) {
    *id = dom::kFirstIndexDispid + *index;
    return S_OK;
  }
  if (const DISPID made = MadeNameId(name); made != DISPID_UNKNOWN) {
    *id = made;
    return S_OK;
  }
  // Names found above resolve even after Close, but a new one needs the environment.
  if (closed()) return DISP_E_UNKNOWNNAME;
  // Without ensure the global must already exist, and one that reads as an empty variant counts as
  // missing. With ensure an id is made without a look at the environment, and nothing is stored
  // there until a property put.
  if (!ensure) {
    VARIANT value;
    VariantInit(&value);
    const HRESULT read = m_script->getProperty(name, &value);
    const bool exists = SUCCEEDED(read) && value.vt != VT_EMPTY;
    VariantClear(&value);
    if (!exists) return DISP_E_UNKNOWNNAME;
  }
  *id = MakeName(name);
  return S_OK;
}

std::optional<std::u16string> PageWindow::Origin() const {
  BSTR url = nullptr;
  m_document->get_URL(&url);
  auto own = OriginOf(dom::ToText(url));
  SysFreeString(url);
  if (own) return own;
  // Climbs one parent at a time, since From(parentWindow)->Origin() does the same for the parent.
  // It ends with no origin at a top-level browser, at a parent without a page, or after Close has
  // cleared m_browser.
  WebBrowserObject* parent = m_browser ? m_browser->parentBrowser() : nullptr;
  IHTMLWindow2* parentWindow = parent ? parent->pageWindow() : nullptr;
  return parentWindow ? From(parentWindow)->Origin() : std::nullopt;
}

std::optional<page::CopiedMessage> PageWindow::CopyMessage(const VARIANT& data) {
  return closed() ? std::nullopt : page::CopyMessage(*m_objects, data);
}

void PageWindow::ReceiveMessage(const page::CopiedMessage& message, const std::string& wanted, IDispatch* source) {
  if (!closed()) page::DeliverMessage(*m_objects, message, wanted, source);
}

bool PageWindow::CallerMayUse(DISPID id, WORD flags) const {
  const std::uint64_t caller = m_host.heap().callingWindow();
  // closed() must be tested before m_script->id(), because Close resets m_script. A caller of 0
  // stands for the host and not a page's script.
  if (caller == 0 || closed() || caller == m_script->id()) return true;
  // Location is open in one direction only: a page of another origin may assign to it and so
  // navigate this window, but reading it needs the same origin.
  const bool openAcrossOrigins = id == kParent || id == kTop || id == kSelf || id == kFrames || id == kLength ||
                                 id >= dom::kFirstIndexDispid || (id == kLocation && (flags & DISPATCH_PROPERTYPUT));
  if (openAcrossOrigins) return true;
  const PageWindow* callerPage = m_host.PageWindowOf(caller);
  return callerPage == nullptr || callerPage->Origin() == Origin();
}

HRESULT PageWindow::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT*) {
  if (!CallerMayUse(id, flags)) return PermissionDenied(exception);
  // Must come before the kFirstNameId test, which index ids would also pass, being larger. For
  // example, dom::kFirstIndexDispid + 2 asks item for frame 2.
  if (id >= dom::kFirstIndexDispid) {
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = id - dom::kFirstIndexDispid;
    VARIANT frame;
    if (FAILED(item(&index, &frame))) return DISP_E_MEMBERNOTFOUND;
    // The frame's reference passes to the caller through result; with no result it has to be
    // released here.
    if (result) {
      *result = frame;
    } else {
      VariantClear(&frame);
    }
    return S_OK;
  }
  const dom::DispatchMember* member = dom::FindMember(kMembers, id);
  if (member && member->method && (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  if (id >= kFirstNameId) {
    const std::u16string* name = MadeName(id);
    if (name == nullptr || closed()) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      const VARIANT* value = dom::PutValue(params);
      if (value == nullptr) return DISP_E_PARAMNOTOPTIONAL;
      m_script->setProperty(*name, *value);
      return S_OK;
    }
    VARIANT value;
    VariantInit(&value);
    const HRESULT hr = m_script->getProperty(*name, &value);
    if (FAILED(hr)) return hr;
    // Calling a global fetches its value and then invokes that object with the caller's own
    // arguments. A value that is not an object is returned as if read, which suits callers that
    // set the method and property-get flags together.
    if ((flags & DISPATCH_METHOD) && value.vt == VT_DISPATCH && value.pdispVal) {
      const HRESULT called = value.pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD, params, result,
                                                    nullptr, nullptr);
      // Released only after the call, because this reference may be the last one to a function
      // that replaces its own global while it runs.
      VariantClear(&value);
      return called;
    }
    if (result) {
      *result = value;
    } else {
      VariantClear(&value);
    }
    return S_OK;
  }
  const auto returnWindow = [&](IHTMLWindow2* window) { return dom::ReturnObject(window, result); };
  switch (id) {
    case kDocument:
      return dom::ReturnObject(m_document.Get(), result);
    case kLocation:
      if (flags & DISPATCH_PROPERTYPUT) {
        const VARIANT* value = dom::PutValue(params);
        if (value == nullptr) return DISP_E_PARAMNOTOPTIONAL;
        // Assigning to location goes through put_href, so COM callers and the setter made in
        // FinalConstruct navigate in the same way.
        BSTR href = SysAllocString(dom::ToText(*value).c_str());
        const HRESULT hr = m_location->put_href(href);
        SysFreeString(href);
        return hr;
      }
      return dom::ReturnObject(m_location.Get(), result);
    case kParent: {
      com::ComPtr<IHTMLWindow2> parent;
      get_parent(parent.ReleaseAndGetAddressOf());
      return returnWindow(parent.Get());
    }
    case kTop: {
      com::ComPtr<IHTMLWindow2> top;
      get_top(top.ReleaseAndGetAddressOf());
      return returnWindow(top.Get());
    }
    // The window is its own frames collection, so both names return this object.
    case kSelf:
    case kFrames:
      return returnWindow(this);
    case kLength: {
      LONG length = 0;
      get_length(&length);
      return dom::ReturnInteger(length, result);
    }
    case kAlert: {
      BSTR text = SysAllocString(dom::TextArgument(params, 0).value_or(u"").c_str());
      const HRESULT hr = alert(text);
      SysFreeString(text);
      return hr;
    }
    case kSetTimeout:
    case kSetInterval: {
      const VARIANT* callback = dom::Argument(params, 0);
      if (callback == nullptr || closed()) return DISP_E_PARAMNOTOPTIONAL;
      // A missing delay, or one that gives no integer, counts as 0.
      return dom::ReturnInteger(StartTimer(*callback, dom::IntegerArgument(params, 1).value_or(0), id == kSetInterval),
                                result);
    }
    case kClearTimeout:
      StopTimer(dom::IntegerArgument(params, 0).value_or(0));
      return S_OK;
    case kExecScript: {
      BSTR code = SysAllocString(dom::TextArgument(params, 0).value_or(u"").c_str());
      BSTR language = SysAllocString(dom::TextArgument(params, 1).value_or(u"").c_str());
      const HRESULT hr = execScript(code, language, result);
      SysFreeString(code);
      SysFreeString(language);
      return hr;
    }
    case kName: {
      BSTR name = nullptr;
      get_name(&name);
      const HRESULT hr = dom::ReturnText(std::u16string_view(dom::ToText(name)), result);
      SysFreeString(name);
      return hr;
    }
    case kToString:
      return dom::ReturnText(std::u16string_view(u"[object Window]"), result);
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT PageWindow::InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                             EXCEPINFO* exception, IServiceProvider*) {
  return Invoke(id, IID_NULL, locale, flags, params, result, exception, nullptr);
}

HRESULT PageWindow::GetMemberName(DISPID id, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  if (const dom::DispatchMember* member = dom::FindMember(kMembers, id)) return dom::ReturnText(member->name, name);
  return PageWindowBase::GetMemberName(id, name);
}

HRESULT PageWindow::get_location(IHTMLLocation** location) {
  return dom::ReturnInterface<IHTMLLocation>(m_location.Get(), location);
}

HRESULT PageWindow::alert(BSTR message) {
  if (closed()) return E_FAIL;
  m_host.ShowPageDialog(PageDialogKind::Alert, dom::ToText(message));
  return S_OK;
}

HRESULT PageWindow::setTimeout(BSTR code, LONG milliseconds, VARIANT*, LONG* id) {
  if (id == nullptr) return E_POINTER;
  if (closed()) return E_FAIL;
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // Borrows the caller's text, so the variant is not cleared here; StartTimer takes its own copy.
  text.bstrVal = code;
  *id = StartTimer(text, milliseconds, false);
  return S_OK;
}

HRESULT PageWindow::clearTimeout(LONG id) {
  StopTimer(id);
  return S_OK;
}

HRESULT PageWindow::execScript(BSTR code, BSTR language, VARIANT* result) {
  if (closed()) return E_FAIL;
  // Checked before anything runs, so code in another script language is refused and not parsed as
  // JavaScript.
  if (!IsJavaScriptLanguage(dom::ToText(language))) return E_INVALIDARG;
  VARIANT value;
  const HRESULT hr = m_script->evaluateToVariant(Names(u""), dom::ToText(code), &value);
  if (result) {
    *result = value;
  } else {
    VariantClear(&value);
  }
  return hr;
}

}  // namespace ombrix::host
