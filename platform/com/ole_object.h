// Embedded objects: IOleObject (the object), IOleClientSite (its place in a container),
// IViewObject2 (drawing), and the static picture object that OleCreateStaticFromData makes
// from a bitmap. Sizes of objects are in HIMETRIC units (0.01 mm).
#pragma once

#include "platform/com/data_object.h"
#include "platform/com/storage.h"

struct IMoniker;
struct IOleContainer;
struct IEnumOLEVERB;
struct LOGPALETTE;
struct MSG;

struct RECTL {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};
using LPRECTL = RECTL*;
using LPCRECTL = const RECTL*;
using SIZEL = SIZE;
using LPSIZEL = SIZEL*;

enum OLERENDER : DWORD {
  OLERENDER_NONE = 0,
  OLERENDER_DRAW = 1,
  OLERENDER_FORMAT = 2,
  OLERENDER_ASIS = 3,
};

enum OLECLOSE : DWORD {
  OLECLOSE_SAVEIFDIRTY = 0,
  OLECLOSE_NOSAVE = 1,
  OLECLOSE_PROMPTSAVE = 2,
};

struct IOleClientSite : public IUnknown {
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(BOOL show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;
};
using LPOLECLIENTSITE = IOleClientSite*;

OMBRIX_INTERFACE_ID(IOleClientSite, "{00000118-0000-0000-C000-000000000046}");

struct IOleObject : public IUnknown {
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT SetHostNames(LPCOLESTR application, LPCOLESTR object) = 0;
  virtual HRESULT Close(DWORD saveOption) = 0;
  virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
  virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
  virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
  virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
  virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent, const RECT* position) = 0;
  virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
  virtual HRESULT GetUserType(DWORD form, LPOLESTR* name) = 0;
  virtual HRESULT SetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT GetExtent(DWORD aspect, SIZEL* size) = 0;
  virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT Unadvise(DWORD connection) = 0;
  virtual HRESULT EnumAdvise(IEnumSTATDATA** advises) = 0;
  virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
  virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;
};
using LPOLEOBJECT = IOleObject*;

OMBRIX_INTERFACE_ID(IOleObject, "{00000112-0000-0000-C000-000000000046}");

struct IViewObject : public IUnknown {
  // Draws the aspect into bounds (logical coordinates of the drawing context).
  virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDevice, HDC dc,
                       LPCRECTL bounds, LPCRECTL metafileBounds, BOOL (*keepDrawing)(ULONG_PTR), ULONG_PTR argument) = 0;
  virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* device, HDC targetDevice,
                              LOGPALETTE** colours) = 0;
  virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
  virtual HRESULT Unfreeze(DWORD freeze) = 0;
  virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
  virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;
};

OMBRIX_INTERFACE_ID(IViewObject, "{0000010D-0000-0000-C000-000000000046}");

struct IViewObject2 : public IViewObject {
  virtual HRESULT GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) = 0;
};

OMBRIX_INTERFACE_ID(IViewObject2, "{00000127-0000-0000-C000-000000000046}");

// The class of static pictures made from bitmaps.
inline constexpr CLSID CLSID_StaticDib = ombrix::com::MakeGuid("{00000316-0000-0000-C000-000000000046}");

// A static picture object (IOleObject, IViewObject2, class CLSID_StaticDib) made from the
// data that source answers for format; render must be OLERENDER_FORMAT and format ask for
// CF_BITMAP on TYMED_GDI. The object keeps its own copy of the bitmap, frees the medium it
// received, records its class in storage and keeps site as its client site until Close.
HRESULT OleCreateStaticFromData(IDataObject* source, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                                IStorage* storage, LPVOID* object);
// Tells an object it is embedded in a container. The platform's objects always run, so
// there is nothing to change; answers E_INVALIDARG for a null object.
HRESULT OleSetContainedObject(IUnknown* object, BOOL contained);

namespace ombrix::com {

// HIMETRIC units and pixels at 96 DPI, rounded to the nearest.
LONG PixelsToHimetric(LONG pixels);
LONG HimetricToPixels(LONG himetric);

}  // namespace ombrix::com
