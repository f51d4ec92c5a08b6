// What a page's window object answers about its place among frames, from its browser object
// (null once the page has gone): its frames by position or name and their number, its name,
// its parent and its top (the window itself where there is none). Every engine's window uses
// these, so that frames read the same whatever runs the page.
#pragma once

#include "platform/com/variant.h"
#include "platform/interfaces/mshtml.h"

namespace ombrix::host {

class WebBrowserObject;

// index: a position (anything that converts to VT_I4) or a frame's name (VT_BSTR).
HRESULT FrameWindowItem(WebBrowserObject* browser, const VARIANT* index, VARIANT* result);
LONG FrameWindowCount(WebBrowserObject* browser);
HRESULT FrameWindowName(WebBrowserObject* browser, BSTR* name);
HRESULT ParentWindow(WebBrowserObject* browser, IHTMLWindow2* self, IHTMLWindow2** parent);
HRESULT TopWindow(WebBrowserObject* browser, IHTMLWindow2* self, IHTMLWindow2** top);

}  // namespace ombrix::host
