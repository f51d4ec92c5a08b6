/*
 * Turns a bitmap handle into a static OLE picture and inserts it into a rich edit.
 * InsertBitmapIntoRichEdit stores the handle in a CImageDataObject, has OLE build the picture from
 * that object inside an in-memory storage, and passes object, storage and client site to the
 * control. SetBitmap must come before GetOleObject, which names the stored format to OLE and has
 * the data fetched through GetData.
 */
#include "addon/format/image_data_object.h"

#include "platform/com/com_ptr.h"
#include "platform/framework/ole_exception.h"

using ombrix::com::ComPtr;

HRESULT CImageDataObject::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
    AddRef();
    *object = static_cast<IDataObject*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CImageDataObject::AddRef() { return ++m_ulRefCnt; }

ULONG CImageDataObject::Release() {
  // The result is held in a local because the member is gone once the object has deleted itself.
  const ULONG remaining = --m_ulRefCnt;
  if (remaining == 0) delete this;
  return remaining;
}

HRESULT CImageDataObject::GetData(FORMATETC*, STGMEDIUM* medium) {
  if (!medium) return E_POINTER;
  // The receiver gets its own copy: with pUnkForRelease null, ReleaseStgMedium deletes the bitmap
  // it is given, which must not be the caller's handle.
  HANDLE copy = OleDuplicateData(m_stgmed.hBitmap, CF_BITMAP, 0);
  if (!copy) return E_HANDLE;
  medium->tymed = TYMED_GDI;
  medium->hBitmap = static_cast<HBITMAP>(copy);
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT CImageDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return E_NOTIMPL; }
HRESULT CImageDataObject::QueryGetData(FORMATETC*) { return E_NOTIMPL; }
HRESULT CImageDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) { return E_NOTIMPL; }

HRESULT CImageDataObject::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL) {
  if (!format || !medium) return E_POINTER;
  // Both are shallow copies, so the stored handle is good only as long as the caller's bitmap
  // exists.
  m_format = *format;
  m_stgmed = *medium;
  return S_OK;
}

HRESULT CImageDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
HRESULT CImageDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return E_NOTIMPL; }
HRESULT CImageDataObject::DUnadvise(DWORD) { return E_NOTIMPL; }
HRESULT CImageDataObject::EnumDAdvise(IEnumSTATDATA**) { return E_NOTIMPL; }

void CImageDataObject::SetBitmap(HBITMAP bitmap) {
  FORMATETC format;
  format.cfFormat = CF_BITMAP;
  format.ptd = nullptr;
  format.dwAspect = DVASPECT_CONTENT;
  format.lindex = -1;
  format.tymed = TYMED_GDI;
  STGMEDIUM medium;
  medium.tymed = TYMED_GDI;
  medium.hBitmap = bitmap;
  medium.pUnkForRelease = nullptr;
  SetData(&format, &medium, TRUE);
}

IOleObject* CImageDataObject::GetOleObject(IOleClientSite* clientSite, IStorage* storage) {
  IOleObject* object = nullptr;
  // OLERENDER_FORMAT asks for exactly the format in m_format, here CF_BITMAP on TYMED_GDI, so the
  // object need not enumerate its formats.
  const HRESULT hr = OleCreateStaticFromData(this, IID_IOleObject, OLERENDER_FORMAT, &m_format, clientSite, storage,
                                             reinterpret_cast<void**>(&object));
  if (FAILED(hr)) AfxThrowOleException(hr);
  return object;
}

namespace {

void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) AfxThrowOleException(hr);
}

}  // namespace

void InsertBitmapIntoRichEdit(IRichEditOle* richEditOle, HBITMAP bitmap) {
  if (!richEditOle) AfxThrowOleException(E_POINTER);
  ComPtr<IDataObject> dataObject;
  auto* images = new CImageDataObject;
  // The count starts at 0, and this call raises it to 1. dataObject then holds the reference that
  // keeps images alive, and lets it go on return or when a later step throws.
  images->QueryInterface(IID_IDataObject, dataObject.ReleaseAndGetVoidAddress());
  images->SetBitmap(bitmap);

  ComPtr<IOleClientSite> clientSite;
  richEditOle->GetClientSite(clientSite.ReleaseAndGetAddressOf());

  // The lock bytes' memory goes with them; the storage keeps its own reference to them.
  ComPtr<ILockBytes> lockBytes;
  ThrowIfFailed(CreateILockBytesOnHGlobal(nullptr, TRUE, lockBytes.ReleaseAndGetAddressOf()));
  ComPtr<IStorage> storage;
  ThrowIfFailed(StgCreateDocfileOnILockBytes(lockBytes.Get(), STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                             storage.ReleaseAndGetAddressOf()));

  auto oleObject = ComPtr<IOleObject>::Adopt(images->GetOleObject(clientSite.Get(), storage.Get()));
  // Tells the object that it is embedded in a container.
  ThrowIfFailed(OleSetContainedObject(oleObject.Get(), TRUE));

  REOBJECT reobject{};
  reobject.cbStruct = sizeof(reobject);
  ThrowIfFailed(oleObject->GetUserClassID(&reobject.clsid));
  // Places the picture at the selection instead of at a character position.
  reobject.cp = REO_CP_SELECTION;
  reobject.dvaspect = DVASPECT_CONTENT;
  // These three pointers are borrowed; the ComPtrs above hold their references until the function
  // returns.
  reobject.poleobj = oleObject.Get();
  reobject.polesite = clientSite.Get();
  reobject.pstg = storage.Get();
  richEditOle->InsertObject(&reobject);
}
