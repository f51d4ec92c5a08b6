/*
 * Implements the COM side of a browser window or frame: its lifetime, event delivery, named
 * properties and simple getters. Navigate and Refresh only post a task to the host; the task later
 * calls RunNavigation or RunRefresh on the same object. A set m_host marks the object as open, and
 * once Close clears it, calls that need the host fail. Frames reach what belongs to the whole
 * window by following m_parent up to the top object.
 */
#include "host/browser/web_browser_object.h"

#include "host/browser/page_window.h"
#include "host/dom/automation_values.h"
#include "host/dom/document_object.h"
#include "host/script/host_com_module.h"
#include "platform/com/variant.h"

namespace ombrix::host {

using dom::ReturnInterface;
using dom::ReturnText;

// Owns one VARIANT, so that replacing or erasing a map entry releases the string or interface it
// holds. The map keeps it by unique_ptr, which avoids a bitwise copy whose two destructors would
// clear the same contents.
struct WebBrowserObject::Property {
  VARIANT value;
  Property() { VariantInit(&value); }
  ~Property() { VariantClear(&value); }
};

WebBrowserObject::WebBrowserObject(BrowserHost* host, WebBrowserObject* parent) : m_host(host), m_parent(parent) {
  com::ComObject<BrowserEventSource>::Create(hostComModule(), &m_events, static_cast<IConnectionPointContainer*>(this));
}

WebBrowserObject::~WebBrowserObject() {
  // A client may still hold the connection point from FindConnectionPoint, so the event source,
  // which was given a pointer to this object, is closed even when Close never ran.
  if (m_events) m_events->Close();
}

com::ComPtr<IWebBrowser2> WebBrowserObject::Create(BrowserHost* host, WebBrowserObject* parent) {
  com::ComPtr<IWebBrowser2> browser;
  com::ComObject<WebBrowserObject>::CreateInstance(hostComModule(), nullptr, IID_IWebBrowser2,
                                                   browser.ReleaseAndGetVoidAddress(), host, parent);
  return browser;
}

WebBrowserObject& WebBrowserObject::Top() {
  WebBrowserObject* browser = this;
  while (browser->m_parent) browser = browser->m_parent;
  return *browser;
}

int WebBrowserObject::depth() const { return m_parent ? m_parent->depth() + 1 : 0; }

void WebBrowserObject::Close(bool fireQuit) {
  if (Closed()) return;
  // Sinks hear OnQuit while the page, host and properties are still in place; the steps below take
  // them away.
  if (fireQuit) FireOwnEvent(DISPID_ONQUIT, EventArguments());
  ClosePage();
  m_properties.clear();
  m_events->Close();
  // Cleared only now because ClosePage needs the host to close the page's window. From here
  // Closed() is true, so a second Close does nothing.
  m_host = nullptr;
  m_parent = nullptr;
}

void WebBrowserObject::ClosePage() {
  // Frames go first and without OnQuit. Closing each one clears its raw m_parent, so a frame that
  // a client still references is not left pointing at a dead parent.
  for (const auto& frame : m_frames) From(frame.Get())->Close(false);
  m_frames.clear();
  if (m_window && m_host) m_host->ClosePageWindow(m_window.Get());
  if (m_document) dom::DocumentObject::From(m_document.Get())->SetWindow(nullptr);
  m_window.Reset();
  m_document.Reset();
}

void WebBrowserObject::FireOwnEvent(DISPID id, EventArguments arguments) {
  // A sink may drop the last outside reference while it handles the event; this one keeps the
  // object alive until the function returns.
  com::ComPtr<IWebBrowser2> keepAlive(this);
  m_events->Fire(id, arguments);
  // For the top-level browser Top() is the object itself, and without the check its sinks would
  // get the event twice.
  if (m_parent) Top().m_events->Fire(id, arguments);
}

void WebBrowserObject::FireTopEvent(DISPID id, EventArguments arguments) {
  com::ComPtr<IWebBrowser2> keepAlive(this);
  Top().m_events->Fire(id, arguments);
}

HRESULT WebBrowserObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT WebBrowserObject::Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
  if (Closed()) return E_FAIL;
  if (url == nullptr || SysStringLen(url) == 0) return E_INVALIDARG;
  std::u16string address = dom::ToText(url);
  // The task holds a reference and its own copy of the address, since the caller may free the BSTR
  // or release the browser before it runs. S_OK therefore means queued, not loaded.
  com::ComPtr<IWebBrowser2> self(this);
  m_host->PostTask([self, address] { From(self.Get())->RunNavigation({address}); });
  return S_OK;
}

HRESULT WebBrowserObject::Navigate2(VARIANT* url, VARIANT* flags, VARIANT* target, VARIANT* postData,
                                    VARIANT* headers) {
  if (url == nullptr) return E_INVALIDARG;
  const std::u16string address = dom::ToText(*url);
  // Navigate copies the text before it returns, so this BSTR can be freed at once. On an open
  // browser, an empty address or a failed allocation comes back as E_INVALIDARG.
  BSTR text = SysAllocString(address.c_str());
  const HRESULT hr = Navigate(text, flags, target, postData, headers);
  SysFreeString(text);
  return hr;
}

HRESULT WebBrowserObject::Refresh() {
  if (Closed()) return E_FAIL;
  com::ComPtr<IWebBrowser2> self(this);
  m_host->PostTask([self] { From(self.Get())->RunRefresh(); });
  return S_OK;
}

HRESULT WebBrowserObject::Refresh2(VARIANT*) { return Refresh(); }

HRESULT WebBrowserObject::get_Application(IDispatch** application) {
  return ReturnInterface<IDispatch>(Top().AsDispatch(), application);
}

HRESULT WebBrowserObject::get_Parent(IDispatch** parent) {
  return ReturnInterface<IDispatch>(m_parent ? m_parent->AsDispatch() : nullptr, parent);
}

HRESULT WebBrowserObject::get_Container(IDispatch** container) { return get_Parent(container); }

HRESULT WebBrowserObject::get_Document(IDispatch** document) {
  if (document == nullptr) return E_POINTER;
  *document = nullptr;
  if (!m_document) return S_FALSE;
  return m_document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(document));
}

HRESULT WebBrowserObject::get_TopLevelContainer(VARIANT_BOOL* topLevel) {
  if (topLevel == nullptr) return E_POINTER;
  *topLevel = m_parent ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT WebBrowserObject::get_Type(BSTR* type) {
  return ReturnText(std::u16string_view(m_document ? u"HTML Document" : u""), type);
}

HRESULT WebBrowserObject::get_LocationName(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  if (!m_document) return ReturnText(std::u16string_view(m_location), name);
  const HRESULT hr = m_document->get_title(name);
  if (SUCCEEDED(hr) && SysStringLen(*name) == 0) {
    SysFreeString(*name);
    return ReturnText(std::u16string_view(m_location), name);
  }
  return hr;
}

HRESULT WebBrowserObject::get_LocationURL(BSTR* url) { return ReturnText(std::u16string_view(m_location), url); }

HRESULT WebBrowserObject::get_Busy(VARIANT_BOOL* busy) {
  if (busy == nullptr) return E_POINTER;
  *busy = m_readyState == READYSTATE_COMPLETE || m_readyState == READYSTATE_UNINITIALIZED ? VARIANT_FALSE
                                                                                          : VARIANT_TRUE;
  return S_OK;
}

HRESULT WebBrowserObject::Quit() {
  if (Closed()) return E_FAIL;
  m_host->RequestClose();
  return S_OK;
}

HRESULT WebBrowserObject::PutProperty(BSTR name, VARIANT value) {
  if (name == nullptr) return E_INVALIDARG;
  auto property = std::make_unique<Property>();
  // Copied into the new holder before the map is touched, so a failed copy leaves any earlier
  // value under this name as it was.
  const HRESULT hr = VariantCopy(&property->value, &value);
  if (FAILED(hr)) return hr;
  m_properties[dom::ToText(name)] = std::move(property);
  return S_OK;
}

HRESULT WebBrowserObject::GetProperty(BSTR name, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // The incoming contents are treated as uninitialised and are not released. An unknown name
  // leaves VT_EMPTY and still returns S_OK.
  VariantInit(value);
  if (name == nullptr) return E_INVALIDARG;
  const auto it = m_properties.find(dom::ToText(name));
  return it == m_properties.end() ? S_OK : VariantCopy(value, &it->second->value);
}

HRESULT WebBrowserObject::get_Name(BSTR* name) {
  return ReturnText(std::u16string_view(m_parent ? m_name : std::u16string(u"Ombrix")), name);
}

HRESULT WebBrowserObject::get_HWND(SHANDLE_PTR* window) {
  if (window == nullptr) return E_POINTER;
  *window = Closed() ? 0 : reinterpret_cast<SHANDLE_PTR>(m_host->FrameWindow());
  return Closed() ? E_FAIL : S_OK;
}

HRESULT WebBrowserObject::get_Visible(VARIANT_BOOL* visible) {
  if (visible == nullptr) return E_POINTER;
  *visible = m_visible ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT WebBrowserObject::put_Visible(VARIANT_BOOL visible) {
  m_visible = visible != VARIANT_FALSE;
  return S_OK;
}

HRESULT WebBrowserObject::ShowBrowserBar(VARIANT* clsid, VARIANT* show, VARIANT*) {
  if (Closed()) return E_FAIL;
  if (clsid == nullptr) return E_INVALIDARG;
  const std::u16string classId = dom::ToText(*clsid);
  bool visible = true;
  // An omitted flag arrives as null, VT_EMPTY or VT_ERROR and means show. Other values are
  // converted, so a VT_I4 of 0 hides the bar and 1 shows it.
  if (show != nullptr && show->vt != VT_EMPTY && show->vt != VT_ERROR) {
    VARIANT flag;
    VariantInit(&flag);
    if (FAILED(VariantChangeType(&flag, show, 0, VT_BOOL))) return E_INVALIDARG;
    visible = flag.boolVal != VARIANT_FALSE;
  }
  return m_host->ShowBrowserBar(classId, visible) ? S_OK : E_FAIL;
}

HRESULT WebBrowserObject::get_ReadyState(READYSTATE* state) {
  if (state == nullptr) return E_POINTER;
  *state = m_readyState;
  return S_OK;
}

HRESULT WebBrowserObject::get_Silent(VARIANT_BOOL* silent) {
  if (silent == nullptr) return E_POINTER;
  *silent = m_silent ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT WebBrowserObject::put_Silent(VARIANT_BOOL silent) {
  m_silent = silent != VARIANT_FALSE;
  return S_OK;
}

HRESULT WebBrowserObject::QueryService(REFGUID service, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // All three services are answered by the top-level object, even when a frame is asked; iid then
  // picks among the interfaces of that object.
  if (IsEqualGUID(service, SID_SWebBrowserApp) || IsEqualGUID(service, SID_STopLevelBrowser) ||
      IsEqualGUID(service, SID_SShellBrowser)) {
    return Top().AsDispatch()->QueryInterface(iid, object);
  }
  return E_NOINTERFACE;
}

HRESULT WebBrowserObject::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = Closed() ? nullptr : m_host->FrameWindow();
  return *window ? S_OK : E_FAIL;
}

HRESULT WebBrowserObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT WebBrowserObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  if (!IsEqualIID(iid, DIID_DWebBrowserEvents2) || Closed()) return CONNECT_E_NOCONNECTION;
  return ReturnInterface<IConnectionPoint>(m_events.Get(), point);
}

}  // namespace ombrix::host
