/*
 * Answers the parts of a page's window that do not depend on the engine. Names made at run time
 * sit in one vector, and a name's dispatch id is the first id plus its index; entries are only
 * appended, so an id once given keeps its meaning. Lookups from COM go through the engine's
 * FindName, while GetMemberName and enumeration read the vector directly. Questions about frames
 * are passed on together with the browser pointer.
 */
#include "host/browser/page_window_base.h"

#include "host/browser/window_frames.h"
#include "host/dom/automation_values.h"

namespace ombrix::host {

PageWindowBase::PageWindowBase(WebBrowserObject& browser, IHTMLDocument2* document, DISPID firstNameId)
    : m_browser(&browser), m_document(document), m_firstNameId(firstNameId) {}

// With a first id of 100 and three names, ids 100 to 102 answer and others give null. The pointer
// goes into the vector, so it holds only until the next MakeName, which may reallocate.
const std::u16string* PageWindowBase::MadeName(DISPID id) const {
  const std::size_t index = static_cast<std::size_t>(id - m_firstNameId);
  return id >= m_firstNameId && index < m_names.size() ? &m_names[index] : nullptr;
}

DISPID PageWindowBase::MadeNameId(std::u16string_view name) const {
  for (std::size_t i = 0; i < m_names.size(); ++i)
    if (m_names[i] == name) return m_firstNameId + static_cast<DISPID>(i);
  return DISPID_UNKNOWN;
}

// Appends without looking for an equal name, so a caller checks MadeNameId first: a second entry
// would never be found by name, as that search stops at the first match.
DISPID PageWindowBase::MakeName(std::u16string_view name) {
  m_names.emplace_back(name);
  return m_firstNameId + static_cast<DISPID>(m_names.size() - 1);
}

HRESULT PageWindowBase::GetMemberName(DISPID id, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = nullptr;
  const std::u16string* made = MadeName(id);
  return made ? dom::ReturnText(std::u16string_view(*made), name) : DISP_E_UNKNOWNNAME;
}

HRESULT PageWindowBase::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT PageWindowBase::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Only names[0] is looked up. The rest would be argument names, so a count above 1 ends in
  // DISP_E_UNKNOWNNAME even when ids[0] was found.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  const HRESULT hr = names[0] ? FindName(names[0], false, &ids[0]) : DISP_E_UNKNOWNNAME;
  return FAILED(hr) ? hr : (count > 1 ? DISP_E_UNKNOWNNAME : S_OK);
}

HRESULT PageWindowBase::GetDispID(BSTR name, DWORD flags, DISPID* id) {
  if (name == nullptr) return E_INVALIDARG;
  return FindName(dom::ToText(name), (flags & fdexNameEnsure) != 0, id);
}

HRESULT PageWindowBase::GetNextDispID(DWORD, DISPID id, DISPID* next) {
  if (next == nullptr) return E_POINTER;
  // With a first id of 100 and two names the answers are 100, 101, then DISPID_UNKNOWN with
  // S_FALSE.
  const DISPID candidate = id == DISPID_STARTENUM ? m_firstNameId : id + 1;
  *next = MadeName(candidate) ? candidate : DISPID_UNKNOWN;
  return *next == DISPID_UNKNOWN ? S_FALSE : S_OK;
}

HRESULT PageWindowBase::GetNameSpaceParent(IUnknown** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return S_OK;
}

HRESULT PageWindowBase::item(VARIANT* index, VARIANT* result) { return FrameWindowItem(m_browser, index, result); }

HRESULT PageWindowBase::get_length(LONG* length) {
  if (length == nullptr) return E_POINTER;
  *length = FrameWindowCount(m_browser);
  return S_OK;
}

HRESULT PageWindowBase::get_frames(IHTMLFramesCollection2** frames) {
  // The window is its own frames collection, so indexing either one ends in the same item method.
  return dom::ReturnInterface<IHTMLFramesCollection2>(this, frames);
}

HRESULT PageWindowBase::get_name(BSTR* name) { return FrameWindowName(m_browser, name); }

HRESULT PageWindowBase::get_parent(IHTMLWindow2** parent) { return ParentWindow(m_browser, this, parent); }

HRESULT PageWindowBase::get_self(IHTMLWindow2** self) { return dom::ReturnInterface<IHTMLWindow2>(this, self); }

HRESULT PageWindowBase::get_top(IHTMLWindow2** top) { return TopWindow(m_browser, this, top); }

HRESULT PageWindowBase::get_window(IHTMLWindow2** window) { return get_self(window); }

HRESULT PageWindowBase::get_document(IHTMLDocument2** document) {
  return dom::ReturnInterface<IHTMLDocument2>(m_document.Get(), document);
}

HRESULT PageWindowBase::toString(BSTR* text) { return dom::ReturnText(std::u16string_view(u"[object Window]"), text); }

}  // namespace ombrix::host
