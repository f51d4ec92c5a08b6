// The browser object (IWebBrowser, IWebBrowserApp, IWebBrowser2) with the operations that the
// add-on and the host use, in the documented order, and its event interface DWebBrowserEvents2
// (a dispatch interface: events arrive through IDispatch::Invoke with the dispatch ids of
// exdispid.h and their arguments in reverse order). A window's top-level browser and each
// frame's browser are such objects.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/interfaces/exdispid.h"

enum READYSTATE : LONG {
  READYSTATE_UNINITIALIZED = 0,
  READYSTATE_LOADING = 1,
  READYSTATE_LOADED = 2,
  READYSTATE_INTERACTIVE = 3,
  READYSTATE_COMPLETE = 4,
};

// Levels of IWebBrowser::Refresh2.
constexpr LONG REFRESH_NORMAL = 0;
constexpr LONG REFRESH_IFEXPIRED = 1;
constexpr LONG REFRESH_COMPLETELY = 3;

// Flags of Navigate.
constexpr LONG navOpenInNewWindow = 0x1;
constexpr LONG navNoHistory = 0x2;
constexpr LONG navNoReadFromCache = 0x4;
constexpr LONG navNoWriteToCache = 0x8;

using OLE_HANDLE = LONG;
using SHANDLE_PTR = LONG_PTR;

struct IWebBrowser : public IDispatch {
  virtual HRESULT GoBack() = 0;
  virtual HRESULT GoForward() = 0;
  virtual HRESULT GoHome() = 0;
  virtual HRESULT GoSearch() = 0;
  virtual HRESULT Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                           VARIANT* headers) = 0;
  virtual HRESULT Refresh() = 0;
  virtual HRESULT Refresh2(VARIANT* level) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT get_Application(IDispatch** application) = 0;
  virtual HRESULT get_Parent(IDispatch** parent) = 0;
  virtual HRESULT get_Container(IDispatch** container) = 0;
  virtual HRESULT get_Document(IDispatch** document) = 0;
  virtual HRESULT get_TopLevelContainer(VARIANT_BOOL* topLevel) = 0;
  virtual HRESULT get_Type(BSTR* type) = 0;
  virtual HRESULT get_LocationName(BSTR* name) = 0;
  virtual HRESULT get_LocationURL(BSTR* url) = 0;
  virtual HRESULT get_Busy(VARIANT_BOOL* busy) = 0;
};
OMBRIX_INTERFACE_ID(IWebBrowser, "{EAB22AC1-30C1-11CF-A7EB-0000C05BAE0B}");

struct IWebBrowserApp : public IWebBrowser {
  virtual HRESULT Quit() = 0;
  // Named values kept per browser object; GetProperty of a name never put gives VT_EMPTY.
  virtual HRESULT PutProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT GetProperty(BSTR name, VARIANT* value) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_HWND(SHANDLE_PTR* window) = 0;
  virtual HRESULT get_Visible(VARIANT_BOOL* visible) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL visible) = 0;
};
OMBRIX_INTERFACE_ID(IWebBrowserApp, "{0002DF05-0000-0000-C000-000000000046}");

struct IWebBrowser2 : public IWebBrowserApp {
  virtual HRESULT Navigate2(VARIANT* url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                            VARIANT* headers) = 0;
  // clsid is the bar's class id string (a VT_BSTR); size is ignored.
  virtual HRESULT ShowBrowserBar(VARIANT* clsid, VARIANT* show, VARIANT* size) = 0;
  virtual HRESULT get_ReadyState(READYSTATE* state) = 0;
  virtual HRESULT get_Silent(VARIANT_BOOL* silent) = 0;
  virtual HRESULT put_Silent(VARIANT_BOOL silent) = 0;
};
OMBRIX_INTERFACE_ID(IWebBrowser2, "{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");

// The event source interface of a browser object; sinks implement IDispatch.
struct DWebBrowserEvents2 : public IDispatch {};
inline constexpr IID DIID_DWebBrowserEvents2 = ::ombrix::com::MakeGuid("{34A715A0-6587-11D0-924A-0020AFC7AC4D}");
OMBRIX_INTERFACE_ID_NAMED(DWebBrowserEvents2, DIID_DWebBrowserEvents2);

// Services a browser object answers through IServiceProvider::QueryService.
inline constexpr GUID SID_SWebBrowserApp = IID_IWebBrowserApp;
inline constexpr GUID SID_SInternetExplorer = IID_IWebBrowserApp;
inline constexpr GUID SID_SShellBrowser = ::ombrix::com::MakeGuid("{000214E2-0000-0000-C000-000000000046}");
inline constexpr GUID SID_STopLevelBrowser = ::ombrix::com::MakeGuid("{4C96BE40-915C-11CF-99D3-00AA004AE837}");

inline constexpr CLSID CLSID_InternetExplorer = ::ombrix::com::MakeGuid("{0002DF01-0000-0000-C000-000000000046}");
inline constexpr CLSID CLSID_WebBrowser = ::ombrix::com::MakeGuid("{8856F961-340A-11D0-A96B-00C04FD705A2}");
