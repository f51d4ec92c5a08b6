// CImageDataObject: a data object for one bitmap that hands out copies of it, so that a
// static picture can be made from it; InsertBitmapIntoRichEdit puts a bitmap as a picture at
// the selection of a rich edit. The bitmap handle stays the caller's throughout: nothing here
// frees it, and each picture is made from a copy.
#pragma once

#include "platform/com/data_object.h"
#include "platform/com/ole_object.h"
#include "platform/controls/rich_edit_ole.h"

class CImageDataObject final : public IDataObject {
 public:
  CImageDataObject() = default;
  CImageDataObject(const CImageDataObject&) = delete;
  CImageDataObject& operator=(const CImageDataObject&) = delete;

  // IUnknown (IID_IUnknown and IID_IDataObject); the object deletes itself at count 0.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IDataObject. GetData answers a copy of the bitmap (TYMED_GDI) whatever is asked, or
  // E_HANDLE when it cannot be copied; SetData keeps both structures as they are. The other
  // methods answer E_NOTIMPL.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT QueryGetData(FORMATETC* format) override;
  HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) override;
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override;
  HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
  HRESULT DUnadvise(DWORD connection) override;
  HRESULT EnumDAdvise(IEnumSTATDATA** advises) override;

  // Holds bitmap as CF_BITMAP content on TYMED_GDI.
  void SetBitmap(HBITMAP bitmap);
  // A static picture object made from this data (the caller releases it); throws
  // COleException with the result when it cannot be made.
  IOleObject* GetOleObject(IOleClientSite* clientSite, IStorage* storage);

 private:
  ~CImageDataObject() = default;  // only Release ends it

  ULONG m_ulRefCnt = 0;
  FORMATETC m_format{};
  STGMEDIUM m_stgmed{};
};

// Inserts bitmap as a picture at the current selection of the rich edit whose OLE interface
// is given; throws COleException with the result of the first step that fails.
void InsertBitmapIntoRichEdit(IRichEditOle* richEditOle, HBITMAP bitmap);
