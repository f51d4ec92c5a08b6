// IDataObject and the structures data travels in: FORMATETC names a format, STGMEDIUM holds
// the data. ReleaseStgMedium frees a medium the way its owner asked; OleDuplicateData copies
// the data behind a handle. Of the medium kinds, the platform holds global memory, GDI
// bitmaps, streams and storages (no metafiles or file media).
#pragma once

#include "platform/com/unknown.h"

struct IStream;
struct IStorage;
struct IAdviseSink;
struct IEnumFORMATETC;
struct IEnumSTATDATA;

using CLIPFORMAT = WORD;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr CLIPFORMAT CF_METAFILEPICT = 3;
constexpr CLIPFORMAT CF_DIB = 8;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;
constexpr CLIPFORMAT CF_ENHMETAFILE = 14;

enum TYMED : DWORD {
  TYMED_NULL = 0,
  TYMED_HGLOBAL = 1,
  TYMED_FILE = 2,
  TYMED_ISTREAM = 4,
  TYMED_ISTORAGE = 8,
  TYMED_GDI = 16,
  TYMED_MFPICT = 32,
  TYMED_ENHMF = 64,
};

enum DVASPECT : DWORD {
  DVASPECT_CONTENT = 1,
  DVASPECT_THUMBNAIL = 2,
  DVASPECT_ICON = 4,
  DVASPECT_DOCPRINT = 8,
};

enum DATADIR : DWORD {
  DATADIR_GET = 1,
  DATADIR_SET = 2,
};

struct DVTARGETDEVICE {
  DWORD tdSize;
  WORD tdDriverNameOffset;
  WORD tdDeviceNameOffset;
  WORD tdPortNameOffset;
  WORD tdExtDevmodeOffset;
  BYTE tdData[1];
};

struct FORMATETC {
  CLIPFORMAT cfFormat = 0;
  DVTARGETDEVICE* ptd = nullptr;
  DWORD dwAspect = 0;
  LONG lindex = 0;
  DWORD tymed = 0;
};
using LPFORMATETC = FORMATETC*;

struct STGMEDIUM {
  DWORD tymed = TYMED_NULL;
  union {
    HBITMAP hBitmap;
    HANDLE hMetaFilePict;
    HANDLE hEnhMetaFile;
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    IStream* pstm;
    IStorage* pstg;
  };
  // When set, releasing the medium releases this object instead of freeing the data.
  IUnknown* pUnkForRelease = nullptr;
  STGMEDIUM() : hBitmap(nullptr) {}
};
using LPSTGMEDIUM = STGMEDIUM*;

struct IDataObject : public IUnknown {
  // The caller owns the medium it receives and frees it with ReleaseStgMedium.
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* canonical) = 0;
  // With release TRUE the data object takes the medium over.
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
  virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
  virtual HRESULT DUnadvise(DWORD connection) = 0;
  virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;
};
using LPDATAOBJECT = IDataObject*;

OMBRIX_INTERFACE_ID(IDataObject, "{0000010E-0000-0000-C000-000000000046}");

// Releases pUnkForRelease when set; otherwise frees the data by its kind (a global block is
// freed, a GDI bitmap deleted, a stream or storage released). The medium is left empty (TYMED_NULL).
void ReleaseStgMedium(STGMEDIUM* medium);
// A copy of the data behind source in the given format: for CF_BITMAP a new bitmap of the
// same size and depth with the same pixels. Null when the handle or format is not one the
// platform can copy. flags are the allocation flags of global memory, unused here.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);
