// Pictures for the tests of static objects and rich edits: bitmaps of two colours side by
// side, and a data object that hands out copies of a bitmap the way a clipboard source does.
#pragma once

#include "platform/com/data_object.h"
#include "platform/com/object.h"

namespace ombrix::test {

// A 32-bit bitmap, its left half (width / 2 columns) in left, the rest in right.
HBITMAP MakeSplitBitmap(int width, int height, COLORREF left, COLORREF right);
// The colour of one pixel of a bitmap, CLR_INVALID when it cannot be read.
COLORREF BitmapPixel(HBITMAP bitmap, int x, int y);

// Answers GetData with a copy of its bitmap on TYMED_GDI (or with `failure` when set), and
// counts the calls. It never frees the bitmap it was given.
class BitmapDataObject : public com::ComObjectRoot<com::ApartmentThreaded>, public IDataObject {
 public:
  using Interfaces = com::InterfaceList<IDataObject>;
  static constexpr bool kAggregatable = false;

  explicit BitmapDataObject(HBITMAP bitmap) : m_bitmap(bitmap) {}

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

  int calls = 0;
  HRESULT failure = S_OK;
  // The medium kind answered: TYMED_GDI, or another to see it refused.
  DWORD tymed = TYMED_GDI;

 private:
  HBITMAP m_bitmap;
};

// A new BitmapDataObject for bitmap, with its implementation pointer for the test to steer.
com::ComPtr<com::ComObject<BitmapDataObject>> MakeBitmapDataObject(HBITMAP bitmap);

// The format a static picture is asked for: CF_BITMAP content on TYMED_GDI.
FORMATETC BitmapFormat();

}  // namespace ombrix::test
