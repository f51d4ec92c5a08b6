// OleCreateStaticFromData: a static picture object over its own copy of a bitmap. It can be
// drawn and measured; it has no verbs, no links and no advise connections.
#include <utility>

#include "platform/com/object.h"
#include "platform/com/ole_object.h"
#include "platform/com/platform_module.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"

namespace ombrix::com {

// HIMETRIC counts hundredths of a millimetre, so an inch is 2540 units; the pixel side is fixed at
// 96 per inch, whatever resolution the target device has.
constexpr LONG kHimetricPerInch = 2540;
constexpr LONG kPixelsPerInch = 96;

namespace {

// Multiplies in 64 bits, so the product of two LONGs cannot overflow, then divides with halves
// rounded away from zero. Adding half works only for a non-negative product; a negative one has it
// subtracted because integer division truncates toward zero. One pixel gives (2540 + 48) / 96 =
// 26, and minus one gives -26.
LONG Scale(LONG value, LONG numerator, LONG denominator) {
  const LONGLONG product = static_cast<LONGLONG>(value) * numerator;
  const LONGLONG half = denominator / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

// One pixel is about 26.46 units, so rounding here loses far less than half a pixel and
// HimetricToPixels gets the pixel count back: 100 becomes 2646, and 2646 becomes 100 again.
LONG PixelsToHimetric(LONG pixels) { return Scale(pixels, kHimetricPerInch, kPixelsPerInch); }
LONG HimetricToPixels(LONG himetric) { return Scale(himetric, kPixelsPerInch, kHimetricPerInch); }

namespace {

// Owns one bitmap for its whole life. Its dimensions are read once, in the constructor, and serve
// both Extent and Draw. Calls that would change or activate the content answer OLE_E_STATIC.
class StaticPicture : public ComObjectRoot<ApartmentThreaded>, public IOleObject, public IViewObject2 {
 public:
  using Interfaces = InterfaceList<IOleObject, IViewObject, IViewObject2>;
  static constexpr bool kAggregatable = false;

  StaticPicture(HBITMAP bitmap, IOleClientSite* site) : m_bitmap(bitmap), m_site(site) {
    GetObjectW(m_bitmap, sizeof(m_info), &m_info);
  }
  // The object took over the handle in its constructor, so whoever passed the bitmap in must not
  // delete it while the object lives.
  ~StaticPicture() { DeleteObject(m_bitmap); }

  // IOleObject
  HRESULT SetClientSite(IOleClientSite* site) override {
    m_site = ComPtr<IOleClientSite>(site);
    return S_OK;
  }
  HRESULT GetClientSite(IOleClientSite** site) override { return site ? m_site.CopyTo(site) : E_POINTER; }
  HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  // The save option is ignored. Only the site reference is dropped, which also breaks a cycle when
  // the site holds this object; the bitmap stays, so drawing and measuring still work.
  HRESULT Close(DWORD) override {
    m_site.Reset();
    return S_OK;
  }
  HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override { return Nothing(moniker); }
  HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return OLE_E_STATIC; }
  HRESULT GetClipboardData(DWORD, IDataObject** data) override { return Nothing(data); }
  HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return OLE_E_STATIC; }
  HRESULT EnumVerbs(IEnumOLEVERB** verbs) override { return Nothing(verbs); }
  HRESULT Update() override { return S_OK; }
  HRESULT IsUpToDate() override { return S_OK; }
  HRESULT GetUserClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_StaticDib;
    return S_OK;
  }
  HRESULT GetUserType(DWORD, LPOLESTR* name) override { return Nothing(name); }
  HRESULT SetExtent(DWORD, SIZEL*) override { return OLE_E_STATIC; }
  HRESULT GetExtent(DWORD aspect, SIZEL* size) override { return Extent(aspect, size); }
  HRESULT Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
  HRESULT EnumAdvise(IEnumSTATDATA** advises) override {
    if (advises) *advises = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IViewObject2
  HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL, BOOL (*)(ULONG_PTR),
               ULONG_PTR) override {
    // Extent applies the same rule: content is the one aspect offered, so icon or thumbnail
    // requests fail in both.
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc || !bounds) return E_INVALIDARG;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, m_bitmap);
    // Stretches the whole bitmap over bounds without keeping its proportions: a 200 by 100 bitmap
    // in a 100 by 100 rectangle is halved in width only. If the bitmap could not be selected,
    // nothing is drawn and the result is E_FAIL.
    const BOOL drawn = old && StretchBlt(dc, bounds->left, bounds->top, bounds->right - bounds->left,
                                         bounds->bottom - bounds->top, source, 0, 0, m_info.bmWidth, m_info.bmHeight, SRCCOPY);
    // The bitmap has to leave the memory context, since GDI does not delete a bitmap that is still
    // selected and the destructor's DeleteObject would fail.
    SelectObject(source, old);
    DeleteDC(source);
    return drawn ? S_OK : E_FAIL;
  }
  HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) override {
    if (colours) *colours = nullptr;
    return S_FALSE;  // no palette
  }
  HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
  HRESULT SetAdvise(DWORD, DWORD, IAdviseSink*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override {
    if (sink) *sink = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override { return Extent(aspect, size); }

 private:
  // Common answer for the unsupported getters: the out pointer is nulled first, so a caller that
  // ignores E_NOTIMPL does not use a leftover value.
  template <class Out>
  static HRESULT Nothing(Out** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  // Backs the GetExtent of both interfaces, so they cannot disagree. A 96 by 48 pixel bitmap
  // measures 2540 by 1270.
  HRESULT Extent(DWORD aspect, SIZEL* size) const {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    *size = {PixelsToHimetric(m_info.bmWidth), PixelsToHimetric(m_info.bmHeight)};
    return S_OK;
  }

  HBITMAP m_bitmap;
  BITMAP m_info{};
  ComPtr<IOleClientSite> m_site;
};

// The bitmap that source answers for format, as a copy owned by the caller.
HRESULT TakeBitmap(IDataObject* source, FORMATETC* format, HBITMAP* bitmap) {
  STGMEDIUM medium;
  HRESULT hr = source->GetData(format, &medium);
  if (FAILED(hr)) return hr;
  // The format's tymed is a set of bits and may allow other media besides GDI, so the answer is
  // checked before hBitmap is read.
  if (medium.tymed != TYMED_GDI) {
    ReleaseStgMedium(&medium);
    return DV_E_TYMED;
  }
  // A medium without an owner to release is ours: its bitmap is taken as it is.
  if (medium.pUnkForRelease == nullptr) {
    *bitmap = std::exchange(medium.hBitmap, nullptr);
    // The handle now belongs to the caller, so the medium is marked empty and the release below
    // has nothing to delete.
    medium.tymed = TYMED_NULL;
  } else {
    *bitmap = static_cast<HBITMAP>(OleDuplicateData(medium.hBitmap, CF_BITMAP, 0));
  }
  // Comes after the duplication, because releasing the owner may destroy the bitmap being copied.
  ReleaseStgMedium(&medium);
  return *bitmap ? S_OK : E_OUTOFMEMORY;
}

}  // namespace
}  // namespace ombrix::com

HRESULT OleCreateStaticFromData(IDataObject* source, REFIID iid, DWORD render, FORMATETC* format, IOleClientSite* site,
                                IStorage* storage, LPVOID* object) {
  using namespace ombrix::com;
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!source || !storage || !format) return E_INVALIDARG;
  if (render != OLERENDER_FORMAT) return E_NOTIMPL;
  // Tests for the GDI bit rather than equality, so a request that lists several media passes as
  // long as GDI is among them.
  if (format->cfFormat != CF_BITMAP || !(format->tymed & TYMED_GDI)) return DV_E_FORMATETC;
  HBITMAP bitmap = nullptr;
  HRESULT hr = TakeBitmap(source, format, &bitmap);
  if (FAILED(hr)) return hr;
  // The storage receives the class id only; the pixels are not written to it. Until the object
  // exists the bitmap belongs to this function, so a failure here deletes it.
  hr = storage->SetClass(CLSID_StaticDib);
  if (FAILED(hr)) {
    DeleteObject(bitmap);
    return hr;
  }
  hr = ComObject<StaticPicture>::CreateInstance(PlatformModule(), nullptr, iid, object, bitmap, site);
  // An object that was made owns the copy and has deleted it already; the stale handle is
  // refused harmlessly. One that could not be made left the copy here.
  if (FAILED(hr)) DeleteObject(bitmap);
  return hr;
}

// The contained flag is ignored; only a null object is refused.
HRESULT OleSetContainedObject(IUnknown* object, BOOL) { return object ? S_OK : E_INVALIDARG; }
