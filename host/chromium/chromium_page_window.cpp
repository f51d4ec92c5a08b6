/*
 * Keeps what callers put on the window in a map keyed by the id of its name, and hands objects and
 * script text on to the engine. FindName turns a name into an id, InvokeEx stores or reads under
 * that id, and NativeObject looks in the same map. Once Close has cut the link to the engine, puts
 * are still stored but scripts fail.
 */
#include "host/chromium/chromium_page_window.h"

#include "host/browser/script_language.h"
#include "host/browser/web_browser_object.h"
#include "host/chromium/chromium_page_engine.h"
#include "host/dom/automation_values.h"

namespace ombrix::host::chromium {
namespace {

constexpr DISPID kFirstNameId = 1000;

}  // namespace

ChromiumPageWindow::ChromiumPageWindow(ChromiumPageEngine& engine, WebBrowserObject& browser, IHTMLDocument2* document)
    : PageWindowBase(browser, document, kFirstNameId), m_engine(&engine) {}

ChromiumPageWindow::~ChromiumPageWindow() { Close(); }

void ChromiumPageWindow::Close() {
  // The destructor calls Close again; the pointer cleared below keeps the engine from being told
  // twice.
  if (m_engine) m_engine->WindowClosed(*this);
  m_engine = nullptr;
  m_browser = nullptr;
  m_values.clear();
}

com::ComPtr<IDispatch> ChromiumPageWindow::NativeObject(std::u16string_view name) const {
  const auto value = m_values.find(MadeNameId(name));
  if (value != m_values.end() && value->second.vt == VT_DISPATCH) return com::ComPtr<IDispatch>(value->second.pdispVal);
  return nullptr;
}

HRESULT ChromiumPageWindow::FindName(std::u16string_view name, bool ensure, DISPID* id) {
  if (id == nullptr) return E_POINTER;
  *id = MadeNameId(name);
  if (*id != DISPID_UNKNOWN) return S_OK;
  // A plain lookup must not create names, so only a caller passing ensure gets a new id.
  if (!ensure) return DISP_E_UNKNOWNNAME;
  *id = MakeName(name);
  return S_OK;
}

HRESULT ChromiumPageWindow::Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT*) {
  return InvokeEx(id, locale, flags, params, result, exception, nullptr);
}

HRESULT ChromiumPageWindow::InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                     IServiceProvider*) {
  const std::u16string* name = MadeName(id);
  if (name == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    if (params == nullptr || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
    // COM passes arguments last first, so the value of a put is at index 0.
    const VARIANT& value = params->rgvarg[0];
    // Stored before the engine is told, so NativeObject already finds the object during that call.
    m_values[id] = CComVariant(value);
    if (value.vt == VT_DISPATCH && value.pdispVal && m_engine) m_engine->PutNativeObject(*this, *name, value.pdispVal);
    return S_OK;
  }
  if (result == nullptr) return S_OK;
  VariantInit(result);
  const auto it = m_values.find(id);
  // A name that has an id but no value yet reads as VT_EMPTY with S_OK, not as an error.
  return it == m_values.end() ? S_OK : VariantCopy(result, &it->second);
}

HRESULT ChromiumPageWindow::get_location(IHTMLLocation** location) {
  if (location) *location = nullptr;
  return E_NOTIMPL;
}

HRESULT ChromiumPageWindow::execScript(BSTR code, BSTR language, VARIANT* result) {
  // Stays empty even on success, since RunScript gives no value back.
  if (result) VariantInit(result);
  if (m_engine == nullptr) return E_FAIL;
  if (!IsJavaScriptLanguage(dom::ToText(language))) return E_INVALIDARG;
  m_engine->RunScript(*this, dom::ToText(code));
  return S_OK;
}

}  // namespace ombrix::host::chromium
