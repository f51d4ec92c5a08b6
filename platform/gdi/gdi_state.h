// The drawing layer's objects behind the handles: pens, brushes, fonts and bitmaps in one
// table, device contexts in another, and the lookups every call makes first.
#pragma once

#include <functional>
#include <mutex>
#include <memory>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/font.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/pixel_bitmap.h"

namespace ombrix::gdi {

struct GdiObject {
  DWORD type = 0;
  bool stock = false;
  bool followsDc = false;  // DC_BRUSH and DC_PEN take their colour from the context
  LOGPEN pen;
  LOGBRUSH brush;
  std::shared_ptr<const FontInstance> font;
  std::shared_ptr<PixelBitmap> bitmap;
};

struct Selected {
  HGDIOBJ handle = nullptr;
  std::shared_ptr<GdiObject> object;
};

struct DcAttributes {
  Selected pen;
  Selected brush;
  Selected font;
  Selected bitmap;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0x000000;
  int bkMode = 2;
  UINT textAlign = 0;
  int rop2 = 13;
  POINT position;
  POINT viewport;  // logical (0, 0) in device pixels of the target
  RECT clip;       // device pixels of the target
};

struct DeviceContext {
  bool memory = false;
  std::shared_ptr<PixelBitmap> target;
  DcAttributes attributes;
  std::vector<DcAttributes> saved;
  // Runs when the context is released or deleted (window contexts tell their window).
  std::function<void()> onRelease;
};

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> RemoveObject(HGDIOBJ handle);
std::shared_ptr<DeviceContext> FindDc(HDC dc);
HDC AddDc(std::shared_ptr<DeviceContext> dc);
std::shared_ptr<DeviceContext> RemoveDc(HDC dc);

// The 1 x 1 monochrome bitmap that a new memory context holds.
Selected StockBitmap();
// A new context over target, with logical (0, 0) at origin and drawing limited to clip
// (both in target pixels), holding the stock pen, brush and font.
std::shared_ptr<DeviceContext> MakeContext(std::shared_ptr<PixelBitmap> target, POINT origin, const RECT& clip);

// The target pixels of a context, brought in line with a section's bits for the duration.
class Canvas {
 public:
  explicit Canvas(DeviceContext& dc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  PixelBitmap& bitmap() { return *m_dc.target; }
  DeviceContext& dc() { return m_dc; }
  // A logical rectangle in device pixels, limited to the clip and the bitmap.
  RECT toDevice(const RECT& logical) const;
  void fill(const RECT& device, std::uint32_t pixel);

 private:
  DeviceContext& m_dc;
  std::unique_lock<std::recursive_mutex> m_lock;
};

// The pixel a colour has in a context's target (monochrome targets take black or white).
std::uint32_t PixelFor(const DeviceContext& dc, COLORREF color);
// The colour of a brush; false for a null brush.
bool BrushColor(const DeviceContext& dc, const GdiObject* brush, COLORREF& color);
bool PenColor(const DeviceContext& dc, const GdiObject* pen, COLORREF& color, int& width);

}  // namespace ombrix::gdi
