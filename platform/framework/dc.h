// CDC and its scoped kinds: a device context and the drawing calls on it, each the call it
// stands for. CPaintDC brackets BeginPaint/EndPaint, CClientDC GetDC/ReleaseDC.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/framework/gdi_objects.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/user/paint.h"

class CWnd;

// The inline wrappers pass m_hDC and their arguments to the global drawing function. The :: prefix
// matters: inside the class an unqualified name such as SetTextColor would find the member itself.
class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  // A copy would leave two objects responsible for one HDC.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  // A temporary object for a handle the caller keeps owning.
  static CDC* FromHandle(HDC dc);
  BOOL Attach(HDC dc);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();

  // Returns the object that was selected before. Keep it and select it back before deleting your
  // own object, since GDI objects must not be deleted while a device context still uses them.
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  CGdiObject* SelectStockObject(int index);
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes the level SaveDC returned, or a negative one relative to the present: -1 undoes the
  // latest save.
  BOOL RestoreDC(int level) { return ::RestoreDC(m_hDC, level); }
  // The right and bottom edges stay unpainted: {0, 0, 10, 10} fills pixels 0 to 9 each way.
  void FillRect(const RECT* rect, HBRUSH brush) { ::FillRect(m_hDC, rect, brush); }
  void FillSolidRect(const RECT* rect, COLORREF color);
  void FrameRect(const RECT* rect, HBRUSH brush) { ::FrameRect(m_hDC, rect, brush); }
  BOOL Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
  BOOL Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
  POINT MoveTo(int x, int y);
  // Draws from the current position up to, but not including, the end point, which becomes the new
  // current position.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  // The rectangle is not const because DT_CALCRECT writes the measured size into it. The explicit
  // length counts UTF-16 units, not characters.
  int DrawText(const std::u16string& text, LPRECT rect, UINT format) {
    return ::DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), rect, format);
  }
  BOOL TextOut(int x, int y, const std::u16string& text) {
    return ::TextOutW(m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
  }
  SIZE GetTextExtent(const std::u16string& text) const;
  BOOL GetTextMetrics(TEXTMETRICW* metrics) const { return ::GetTextMetricsW(m_hDC, metrics); }
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop) {
    // A null source becomes a null HDC, which suits raster operations that read no source, such as
    // PATCOPY.
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sourceX, sourceY, rop);
  }
  void DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
  BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }

 private:
  bool m_owned = false;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  // EndPaint needs the structure BeginPaint filled; its rcPaint is the area to redraw.
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};
