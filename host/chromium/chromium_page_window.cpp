#include "host/chromium/chromium_page_window.h"

#include "host/browser/script_language.h"
#include "host/browser/web_browser_object.h"
#include "host/browser/window_frames.h"
#include "host/chromium/chromium_page_engine.h"
#include "host/dom/automation_values.h"

namespace ombrix::host::chromium {
namespace {

constexpr DISPID kFirstNameId = 1000;

}  // namespace

ChromiumPageWindow::ChromiumPageWindow(ChromiumPageEngine& engine, WebBrowserObject& browser, IHTMLDocument2* document)
    : m_engine(&engine), m_browser(&browser), m_document(document) {}

ChromiumPageWindow::~ChromiumPageWindow() { Close(); }

void ChromiumPageWindow::Close() {
  if (m_engine) m_engine->WindowClosed(*this);
  m_engine = nullptr;
  m_browser = nullptr;
  m_values.clear();
}

com::ComPtr<IDispatch> ChromiumPageWindow::NativeObject(std::u16string_view name) const {
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] != name) continue;
    const auto value = m_values.find(kFirstNameId + static_cast<DISPID>(i));
    if (value != m_values.end() && value->second.vt == VT_DISPATCH) return com::ComPtr<IDispatch>(value->second.pdispVal);
  }
  return nullptr;
}

HRESULT ChromiumPageWindow::FindName(std::u16string_view name, bool ensure, DISPID* id) {
  if (id == nullptr) return E_POINTER;
  *id = DISPID_UNKNOWN;
  for (std::size_t i = 0; i < m_names.size(); ++i) {
    if (m_names[i] == name) {
      *id = kFirstNameId + static_cast<DISPID>(i);
      return S_OK;
    }
  }
  if (!ensure) return DISP_E_UNKNOWNNAME;
  m_names.emplace_back(name);
  *id = kFirstNameId + static_cast<DISPID>(m_names.size() - 1);
  return S_OK;
}

HRESULT ChromiumPageWindow::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ChromiumPageWindow::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const HRESULT hr = names[0] ? FindName(names[0], false, &ids[0]) : DISP_E_UNKNOWNNAME;
  return FAILED(hr) ? hr : (count > 1 ? DISP_E_UNKNOWNNAME : S_OK);
}

HRESULT ChromiumPageWindow::Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) {
  return InvokeEx(id, locale, flags, params, result, exception, nullptr);
}

HRESULT ChromiumPageWindow::GetDispID(BSTR name, DWORD flags, DISPID* id) {
  if (name == nullptr) return E_INVALIDARG;
  return FindName(dom::ToText(name), (flags & fdexNameEnsure) != 0, id);
}

HRESULT ChromiumPageWindow::InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                     IServiceProvider*) {
  const std::size_t index = static_cast<std::size_t>(id - kFirstNameId);
  if (id < kFirstNameId || index >= m_names.size()) return DISP_E_MEMBERNOTFOUND;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (params == nullptr || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT& value = params->rgvarg[0];
    m_values[id] = CComVariant(value);
    if (value.vt == VT_DISPATCH && value.pdispVal && m_engine) m_engine->PutNativeObject(*this, m_names[index], value.pdispVal);
    return S_OK;
  }
  if (result == nullptr) return S_OK;
  VariantInit(result);
  const auto it = m_values.find(id);
  return it == m_values.end() ? S_OK : VariantCopy(result, &it->second);
}

HRESULT ChromiumPageWindow::GetMemberName(DISPID id, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  const std::size_t index = static_cast<std::size_t>(id - kFirstNameId);
  if (id < kFirstNameId || index >= m_names.size()) return DISP_E_UNKNOWNNAME;
  return dom::ReturnText(std::u16string_view(m_names[index]), name);
}

HRESULT ChromiumPageWindow::GetNextDispID(DWORD, DISPID id, DISPID* next) {
  if (next == nullptr) return E_POINTER;
  const DISPID candidate = id == DISPID_STARTENUM ? kFirstNameId : id + 1;
  const bool inRange = candidate >= kFirstNameId && static_cast<std::size_t>(candidate - kFirstNameId) < m_names.size();
  *next = inRange ? candidate : DISPID_UNKNOWN;
  return inRange ? S_OK : S_FALSE;
}

HRESULT ChromiumPageWindow::GetNameSpaceParent(IUnknown** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return S_OK;
}

HRESULT ChromiumPageWindow::item(VARIANT* index, VARIANT* result) { return FrameWindowItem(m_browser, index, result); }

HRESULT ChromiumPageWindow::get_length(LONG* length) {
  if (length == nullptr) return E_POINTER;
  *length = FrameWindowCount(m_browser);
  return S_OK;
}

HRESULT ChromiumPageWindow::get_frames(IHTMLFramesCollection2** frames) {
  return dom::ReturnInterface<IHTMLFramesCollection2>(this, frames);
}

HRESULT ChromiumPageWindow::get_location(IHTMLLocation** location) {
  if (location) *location = nullptr;
  return E_NOTIMPL;
}

HRESULT ChromiumPageWindow::get_name(BSTR* name) { return FrameWindowName(m_browser, name); }

HRESULT ChromiumPageWindow::get_parent(IHTMLWindow2** parent) { return ParentWindow(m_browser, this, parent); }

HRESULT ChromiumPageWindow::get_self(IHTMLWindow2** self) { return dom::ReturnInterface<IHTMLWindow2>(this, self); }

HRESULT ChromiumPageWindow::get_top(IHTMLWindow2** top) { return TopWindow(m_browser, this, top); }

HRESULT ChromiumPageWindow::get_window(IHTMLWindow2** window) { return get_self(window); }

HRESULT ChromiumPageWindow::get_document(IHTMLDocument2** document) {
  return dom::ReturnInterface<IHTMLDocument2>(m_document.Get(), document);
}

HRESULT ChromiumPageWindow::execScript(BSTR code, BSTR language, VARIANT* result) {
  if (result) VariantInit(result);
  if (m_engine == nullptr) return E_FAIL;
  if (!IsJavaScriptLanguage(dom::ToText(language))) return E_INVALIDARG;
  m_engine->RunScript(*this, dom::ToText(code));
  return S_OK;
}

HRESULT ChromiumPageWindow::toString(BSTR* text) { return dom::ReturnText(std::u16string_view(u"[object Window]"), text); }

}  // namespace ombrix::host::chromium
