// The framework's drawing objects: each owns its handle and deletes it when it goes.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"

class CGdiObject {
 public:
  CGdiObject() = default;
  // Does nothing for an empty or detached object. Select the object out of any device context
  // before it goes out of scope.
  virtual ~CGdiObject() { DeleteObject(); }
  // A copy would delete the same handle a second time.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  // Ownership passes to the caller, who must then delete the handle.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  // Returns the number of bytes stored, or 0 on failure.
  int GetObject(int size, LPVOID buffer) const { return ::GetObjectW(m_hObject, size, buffer); }
};

class CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  // From the framework's resource module.
  BOOL LoadBitmap(UINT id);
  // The bitmap takes the colour format of dc. A new memory DC holds a monochrome bitmap, so
  // passing one gives a monochrome result; pass the window or screen DC instead.
  BOOL CreateCompatibleBitmap(HDC dc, int width, int height) { return Attach(::CreateCompatibleBitmap(dc, width, height)); }
  // Each row of data is padded to 16 bits: 20 pixels at 1 bit each take 4 bytes, not 3.
  BOOL CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
    return Attach(::CreateBitmap(width, height, planes, bits, data));
  }
  int GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
};

class CFont : public CGdiObject {
 public:
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }
  // Height comes before width here. A positive height measures the character cell, a negative one
  // the character itself without internal leading.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                  LPCWSTR face) {
    return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                outPrecision, clipPrecision, quality, pitchAndFamily, face));
  }
  int GetLogFont(LOGFONTW* font) const { return GetObject(sizeof(LOGFONTW), font); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // A constructor cannot report failure; GetSafeHandle is null if the brush was not created.
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  operator HPEN() const { return static_cast<HPEN>(m_hObject); }
  // Width 0 gives a one-pixel line. Dashed and dotted styles need a width of 1 or less; wider pens
  // draw solid.
  BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
};
