// The HTML document object model as the add-on and page-facing code see it: documents,
// windows, elements and collections, with the operations used, in the documented order, and
// their documented IIDs. Strings are BSTRs owned by the caller once returned; interface
// pointers returned carry one reference.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"

struct IHTMLElement;
struct IHTMLElementCollection;
struct IHTMLWindow2;
struct IHTMLFramesCollection2;
struct IHTMLLocation;

struct IHTMLDocument : public IDispatch {
  virtual HRESULT get_Script(IDispatch** script) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLDocument, "{626FC520-A41E-11CF-A731-00A0C9082637}");

struct IHTMLDocument2 : public IHTMLDocument {
  virtual HRESULT get_all(IHTMLElementCollection** all) = 0;
  virtual HRESULT get_body(IHTMLElement** body) = 0;
  virtual HRESULT get_scripts(IHTMLElementCollection** scripts) = 0;
  virtual HRESULT put_title(BSTR title) = 0;
  virtual HRESULT get_title(BSTR* title) = 0;
  virtual HRESULT get_readyState(BSTR* state) = 0;
  virtual HRESULT get_frames(IHTMLFramesCollection2** frames) = 0;
  virtual HRESULT get_URL(BSTR* url) = 0;
  virtual HRESULT get_location(IHTMLLocation** location) = 0;
  virtual HRESULT get_parentWindow(IHTMLWindow2** window) = 0;
  virtual HRESULT createElement(BSTR tagName, IHTMLElement** element) = 0;
  virtual HRESULT toString(BSTR* text) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLDocument2, "{332C4425-26CB-11D0-B483-00C04FD90119}");

struct IHTMLDocument3 : public IDispatch {
  virtual HRESULT get_documentElement(IHTMLElement** root) = 0;
  virtual HRESULT getElementsByName(BSTR name, IHTMLElementCollection** elements) = 0;
  virtual HRESULT getElementById(BSTR id, IHTMLElement** element) = 0;
  virtual HRESULT getElementsByTagName(BSTR tagName, IHTMLElementCollection** elements) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLDocument3, "{3050F485-98B5-11CF-BB82-00AA00BDCE0B}");

struct IHTMLElement : public IDispatch {
  // flags: 1 to compare the name with case (ignored here: names compare without case).
  virtual HRESULT setAttribute(BSTR name, VARIANT value, LONG flags) = 0;
  // An absent attribute gives VT_NULL.
  virtual HRESULT getAttribute(BSTR name, LONG flags, VARIANT* value) = 0;
  virtual HRESULT removeAttribute(BSTR name, LONG flags, VARIANT_BOOL* removed) = 0;
  virtual HRESULT put_className(BSTR name) = 0;
  virtual HRESULT get_className(BSTR* name) = 0;
  virtual HRESULT put_id(BSTR id) = 0;
  virtual HRESULT get_id(BSTR* id) = 0;
  // Upper case, as the element's tag name reads.
  virtual HRESULT get_tagName(BSTR* tagName) = 0;
  virtual HRESULT get_parentElement(IHTMLElement** parent) = 0;
  virtual HRESULT get_document(IDispatch** document) = 0;
  virtual HRESULT put_language(BSTR language) = 0;
  virtual HRESULT get_language(BSTR* language) = 0;
  virtual HRESULT toString(BSTR* text) = 0;
  virtual HRESULT put_innerHTML(BSTR markup) = 0;
  virtual HRESULT get_innerHTML(BSTR* markup) = 0;
  virtual HRESULT put_innerText(BSTR text) = 0;
  virtual HRESULT get_innerText(BSTR* text) = 0;
  virtual HRESULT get_outerHTML(BSTR* markup) = 0;
  virtual HRESULT get_children(IDispatch** children) = 0;
  virtual HRESULT get_all(IDispatch** all) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLElement, "{3050F1FF-98B5-11CF-BB82-00AA00BDCE0B}");

struct IHTMLElementCollection : public IDispatch {
  virtual HRESULT toString(BSTR* text) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
  // name: a VT_I4 index, or a VT_BSTR id or name (then index picks among the matches; VT_EMPTY
  // or an absent index takes the first). Out of range or no match: S_OK with a null element.
  virtual HRESULT item(VARIANT name, VARIANT index, IDispatch** element) = 0;
  virtual HRESULT tags(VARIANT tagName, IDispatch** elements) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLElementCollection, "{3050F21F-98B5-11CF-BB82-00AA00BDCE0B}");

struct IHTMLScriptElement : public IDispatch {
  virtual HRESULT put_src(BSTR src) = 0;
  // The attribute as the page states it (not resolved).
  virtual HRESULT get_src(BSTR* src) = 0;
  virtual HRESULT put_text(BSTR text) = 0;
  virtual HRESULT get_text(BSTR* text) = 0;
  virtual HRESULT put_defer(VARIANT_BOOL defer) = 0;
  virtual HRESULT get_defer(VARIANT_BOOL* defer) = 0;
  virtual HRESULT get_readyState(BSTR* state) = 0;
  virtual HRESULT put_type(BSTR type) = 0;
  virtual HRESULT get_type(BSTR* type) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLScriptElement, "{3050F28B-98B5-11CF-BB82-00AA00BDCE0B}");

struct IHTMLBaseElement : public IDispatch {
  virtual HRESULT put_href(BSTR href) = 0;
  // Resolved against the document's address.
  virtual HRESULT get_href(BSTR* href) = 0;
  virtual HRESULT put_target(BSTR target) = 0;
  virtual HRESULT get_target(BSTR* target) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLBaseElement, "{3050F204-98B5-11CF-BB82-00AA00BDCE0B}");

struct IHTMLLocation : public IDispatch {
  virtual HRESULT put_href(BSTR href) = 0;
  virtual HRESULT get_href(BSTR* href) = 0;
  virtual HRESULT reload(VARIANT_BOOL force) = 0;
  virtual HRESULT toString(BSTR* text) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLLocation, "{163BB1E0-6E00-11CF-837A-48DC04C10000}");

struct IHTMLFramesCollection2 : public IDispatch {
  // index: a VT_I4 position or a VT_BSTR frame name; result: the frame's window (VT_DISPATCH).
  virtual HRESULT item(VARIANT* index, VARIANT* result) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLFramesCollection2, "{332C4426-26CB-11D0-B483-00C04FD90119}");

struct IHTMLWindow2 : public IHTMLFramesCollection2 {
  virtual HRESULT get_frames(IHTMLFramesCollection2** frames) = 0;
  virtual HRESULT get_location(IHTMLLocation** location) = 0;
  // A modal message box with the text, owned by the browser's frame window.
  virtual HRESULT alert(BSTR message) = 0;
  virtual HRESULT setTimeout(BSTR code, LONG milliseconds, VARIANT* language, LONG* id) = 0;
  virtual HRESULT clearTimeout(LONG id) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT get_parent(IHTMLWindow2** parent) = 0;
  virtual HRESULT get_self(IHTMLWindow2** self) = 0;
  virtual HRESULT get_top(IHTMLWindow2** top) = 0;
  virtual HRESULT get_window(IHTMLWindow2** window) = 0;
  virtual HRESULT get_document(IHTMLDocument2** document) = 0;
  // Runs code in the window's global scope; an empty language is the default (JavaScript).
  // A script error fails the call; other languages give E_INVALIDARG.
  virtual HRESULT execScript(BSTR code, BSTR language, VARIANT* result) = 0;
  virtual HRESULT toString(BSTR* text) = 0;
};
OMBRIX_INTERFACE_ID(IHTMLWindow2, "{332C4427-26CB-11D0-B483-00C04FD90119}");

inline constexpr CLSID CLSID_HTMLDocument = ::ombrix::com::MakeGuid("{25336920-03F9-11CF-8FD0-00AA00686F13}");
