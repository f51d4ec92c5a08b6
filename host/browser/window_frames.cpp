/*
 * Answers a page window's questions about its frames, parent and top by reading the browser
 * objects' frame list and parent links. Nothing is stored here, so an answer reflects the tree at
 * the time of the call, and a null browser gets a fallback or an error.
 */
#include "host/browser/window_frames.h"

#include "host/browser/web_browser_object.h"
#include "host/dom/automation_values.h"

namespace ombrix::host {

HRESULT FrameWindowItem(WebBrowserObject* browser, const VARIANT* index, VARIANT* result) {
  if (index == nullptr || result == nullptr) return E_POINTER;
  VariantInit(result);
  if (browser == nullptr) return E_FAIL;
  const auto& frames = browser->frames();
  // A string is taken as a name even when it looks like a number: "0" finds a frame named 0, not
  // the first frame. With duplicate names the first in the list wins.
  if (index->vt == VT_BSTR) {
    const std::u16string name = dom::ToText(index->bstrVal);
    for (const auto& frame : frames) {
      WebBrowserObject* object = WebBrowserObject::From(frame.Get());
      if (object->name() == name) return dom::ReturnObject(object->pageWindow(), result);
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  VARIANT position;
  VariantInit(&position);
  if (FAILED(VariantChangeType(&position, index, 0, VT_I4))) return E_INVALIDARG;
  // With three frames, 0 to 2 pass; the sign is tested before the cast to an unsigned type.
  if (position.lVal < 0 || static_cast<std::size_t>(position.lVal) >= frames.size()) return E_INVALIDARG;
  return dom::ReturnObject(WebBrowserObject::From(frames[static_cast<std::size_t>(position.lVal)].Get())->pageWindow(),
                           result);
}

LONG FrameWindowCount(WebBrowserObject* browser) { return browser ? static_cast<LONG>(browser->frames().size()) : 0; }

HRESULT FrameWindowName(WebBrowserObject* browser, BSTR* name) {
  return dom::ReturnText(std::u16string_view(browser ? browser->name() : std::u16string()), name);
}

HRESULT ParentWindow(WebBrowserObject* browser, IHTMLWindow2* self, IHTMLWindow2** parent) {
  WebBrowserObject* above = browser ? browser->parentBrowser() : nullptr;
  return dom::ReturnInterface<IHTMLWindow2>(above ? above->pageWindow() : self, parent);
}

HRESULT TopWindow(WebBrowserObject* browser, IHTMLWindow2* self, IHTMLWindow2** top) {
  IHTMLWindow2* window = browser ? browser->Top().pageWindow() : nullptr;
  return dom::ReturnInterface<IHTMLWindow2>(window ? window : self, top);
}

}  // namespace ombrix::host
