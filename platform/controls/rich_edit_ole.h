// IRichEditOle, the rich edit's OLE interface (EM_GETOLEINTERFACE), and REOBJECT, the
// description of one embedded object. An object takes one character (WCH_EMBEDDING) of the
// text and is laid out and drawn at its size (its extent, or sizel when given).
#pragma once

#include "platform/com/ole_object.h"
#include "platform/controls/rich_edit.h"

// Where InsertObject places an object: at the selection, replacing it.
constexpr LONG REO_CP_SELECTION = -1;

// Which object GetObject describes: the selected one, or the one at REOBJECT::cp.
constexpr LONG REO_IOB_SELECTION = -1;
constexpr LONG REO_IOB_USE_CP = -2;

// Which interfaces GetObject fills in (each with a reference for the caller).
constexpr DWORD REO_GETOBJ_NO_INTERFACES = 0x00000000;
constexpr DWORD REO_GETOBJ_POLEOBJ = 0x00000001;
constexpr DWORD REO_GETOBJ_PSTG = 0x00000002;
constexpr DWORD REO_GETOBJ_POLESITE = 0x00000004;
constexpr DWORD REO_GETOBJ_ALL_INTERFACES = 0x00000007;

constexpr DWORD REO_NULL = 0x00000000;

struct REOBJECT {
  DWORD cbStruct = sizeof(REOBJECT);
  LONG cp = 0;
  CLSID clsid{};
  LPOLEOBJECT poleobj = nullptr;
  LPSTORAGE pstg = nullptr;
  LPOLECLIENTSITE polesite = nullptr;
  SIZEL sizel{};  // HIMETRIC; zero asks the object for its extent
  DWORD dvaspect = 0;
  DWORD dwFlags = 0;
  DWORD dwUser = 0;
};

struct IRichEditOle : public IUnknown {
  // A new client site for an object about to be inserted.
  virtual HRESULT GetClientSite(LPOLECLIENTSITE* site) = 0;
  virtual LONG GetObjectCount() = 0;
  virtual LONG GetLinkCount() = 0;
  // Describes object number index (in text order), or the one REO_IOB_* names.
  virtual HRESULT GetObject(LONG index, REOBJECT* object, DWORD flags) = 0;
  // The control keeps its own references to the object, its storage and its site.
  virtual HRESULT InsertObject(REOBJECT* object) = 0;
  virtual HRESULT ConvertObject(LONG index, REFCLSID clsid, LPCSTR userType) = 0;
  virtual HRESULT ActivateAs(REFCLSID clsid, REFCLSID as) = 0;
  virtual HRESULT SetHostNames(LPCSTR application, LPCSTR document) = 0;
  virtual HRESULT SetLinkAvailable(LONG index, BOOL available) = 0;
  virtual HRESULT SetDvaspect(LONG index, DWORD aspect) = 0;
  virtual HRESULT HandsOffStorage(LONG index) = 0;
  virtual HRESULT SaveCompleted(LONG index, LPSTORAGE storage) = 0;
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT ContextSensitiveHelp(BOOL enter) = 0;
  virtual HRESULT GetClipboardData(CHARRANGE* range, DWORD operation, LPDATAOBJECT* data) = 0;
  virtual HRESULT ImportDataObject(LPDATAOBJECT data, CLIPFORMAT format, HGLOBAL picture) = 0;
};
using LPRICHEDITOLE = IRichEditOle*;

OMBRIX_INTERFACE_ID(IRichEditOle, "{00020D00-0000-0000-C000-000000000046}");
