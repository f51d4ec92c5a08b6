// What the window object of a page or frame is whichever engine shows the page: IHTMLWindow2
// with IDispatchEx; its place among frames (frames, length, item, name, parent, top, self,
// window) answered from its browser object (window_frames.h); its document; and the names
// that COM looked up or made on it, numbered from a first dispatch id. An engine's window
// says which names exist and what they hold, and adds location, alert, timers and execScript.
//
// Thread: the window's thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch_ex.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {

class WebBrowserObject;

class PageWindowBase : public IHTMLWindow2, public IDispatchEx {
 public:
  // The dispatch id of a name; ensure makes one for a name that has none.
  virtual HRESULT FindName(std::u16string_view name, bool ensure, DISPID* id) = 0;

  // IDispatch
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  // IDispatchEx
  HRESULT GetDispID(BSTR name, DWORD flags, DISPID* id) override;
  HRESULT DeleteMemberByName(BSTR, DWORD) override { return S_FALSE; }
  HRESULT DeleteMemberByDispID(DISPID) override { return S_FALSE; }
  HRESULT GetMemberProperties(DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
  // The names COM made.
  HRESULT GetMemberName(DISPID id, BSTR* name) override;
  HRESULT GetNextDispID(DWORD, DISPID id, DISPID* next) override;
  HRESULT GetNameSpaceParent(IUnknown** parent) override;
  // IHTMLFramesCollection2
  HRESULT item(VARIANT* index, VARIANT* result) override;
  HRESULT get_length(LONG* length) override;
  // IHTMLWindow2
  HRESULT get_frames(IHTMLFramesCollection2** frames) override;
  HRESULT get_name(BSTR* name) override;
  HRESULT get_parent(IHTMLWindow2** parent) override;
  HRESULT get_self(IHTMLWindow2** self) override;
  HRESULT get_top(IHTMLWindow2** top) override;
  HRESULT get_window(IHTMLWindow2** window) override;
  HRESULT get_document(IHTMLDocument2** document) override;
  HRESULT toString(BSTR* text) override;

 protected:
  PageWindowBase(WebBrowserObject& browser, IHTMLDocument2* document, DISPID firstNameId);
  ~PageWindowBase() = default;

  // The name COM made under a dispatch id, or null.
  const std::u16string* MadeName(DISPID id) const;
  // The dispatch id of a name COM made, or DISPID_UNKNOWN.
  DISPID MadeNameId(std::u16string_view name) const;
  DISPID MakeName(std::u16string_view name);

  WebBrowserObject* m_browser;  // cleared when the page is closed
  com::ComPtr<IHTMLDocument2> m_document;

 private:
  const DISPID m_firstNameId;
  std::vector<std::u16string> m_names;  // dispatch id m_firstNameId + i is m_names[i]
};

}  // namespace ombrix::host
