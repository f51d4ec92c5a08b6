/*
 * Keeps the handle tables for drawing objects and device contexts, and turns logical rectangles
 * and colours into target pixels. A drawing call finds its context by handle, opens a Canvas on
 * it, limits its rectangle with toDevice and fills with a value from PixelFor. The Canvas holds
 * the target's lock for its whole life and brackets the drawing with a pull and a push of the
 * section's bits.
 */
#include "platform/gdi/gdi_state.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "platform/gdi/handle_table.h"
#include "platform/gdi/system_colors.h"

namespace ombrix::gdi {

namespace {

// Built on first use. Values run 0x20000, 0x20004 and so on, so a null handle is never found.
HandleTable<GdiObject>& Objects() {
  static HandleTable<GdiObject> table(0x20000);
  return table;
}

HandleTable<DeviceContext>& Contexts() {
  static HandleTable<DeviceContext> table(0x10000);
  return table;
}

}  // namespace

std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) { return Objects().find(handle); }
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) { return Objects().add<HGDIOBJ>(std::move(object)); }
std::shared_ptr<GdiObject> RemoveObject(HGDIOBJ handle) { return Objects().remove(handle); }
std::shared_ptr<DeviceContext> FindDc(HDC dc) { return Contexts().find(dc); }
HDC AddDc(std::shared_ptr<DeviceContext> dc) { return Contexts().add<HDC>(std::move(dc)); }
std::shared_ptr<DeviceContext> RemoveDc(HDC dc) { return Contexts().remove(dc); }

// Built once and shared by each context that selects it; the stock flag makes DeleteObject leave
// it in the table.
Selected StockBitmap() {
  static const Selected stock = [] {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BITMAP;
    object->stock = true;
    object->bitmap = std::make_shared<PixelBitmap>(1, 1, 1, true);
    return Selected{AddObject(object), object};
  }();
  return stock;
}

// The bitmap slot stays empty and memory stays false, so a caller that wants a memory context sets
// both itself.
std::shared_ptr<DeviceContext> MakeContext(std::shared_ptr<PixelBitmap> target, POINT origin, const RECT& clip) {
  auto dc = std::make_shared<DeviceContext>();
  dc->target = std::move(target);
  auto select = [](int stock) {
    HGDIOBJ handle = GetStockObject(stock);
    return Selected{handle, FindObject(handle)};
  };
  dc->attributes.pen = select(BLACK_PEN);
  dc->attributes.brush = select(WHITE_BRUSH);
  dc->attributes.font = select(SYSTEM_FONT);
  dc->attributes.viewport = origin;
  dc->attributes.clip = clip;
  return dc;
}

// The lock is taken before the pull and, being a member, is released only after the destructor's
// push. The context must keep its target meanwhile, since the push goes to whichever target it
// then holds.
Canvas::Canvas(DeviceContext& dc) : m_dc(dc), m_lock(dc.target->mutex()) { m_dc.target->pullSection(); }
Canvas::~Canvas() { m_dc.target->pushSection(); }

RECT Canvas::toDevice(const RECT& logical) const {
  const auto& a = m_dc.attributes;
  RECT r = {logical.left + a.viewport.x, logical.top + a.viewport.y, logical.right + a.viewport.x,
            logical.bottom + a.viewport.y};
  // With viewport (10, 20) and clip {0, 0, 100, 100}, logical {-20, 0, 50, 30} shifts to {-10, 20,
  // 60, 50} and is cut to {0, 20, 60, 50} on a target that large.
  r.left = std::max<LONG>({r.left, a.clip.left, 0});
  r.top = std::max<LONG>({r.top, a.clip.top, 0});
  r.right = std::min<LONG>({r.right, a.clip.right, m_dc.target->width()});
  r.bottom = std::min<LONG>({r.bottom, a.clip.bottom, m_dc.target->height()});
  // A rectangle wholly outside has crossed edges here; collapsing it to zero size keeps std::fill
  // from getting a reversed range.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Does no clipping of its own, so device must already lie inside the bitmap, as toDevice
// guarantees.
void Canvas::fill(const RECT& device, std::uint32_t pixel) {
  for (LONG y = device.top; y < device.bottom; ++y) std::fill(bitmap().row(y) + device.left, bitmap().row(y) + device.right, pixel);
}

// Pure red, 0x0000FF, becomes pixel 0xFF0000; on a monochrome target its sum of 255 is below 384,
// so it turns black.
std::uint32_t PixelFor(const DeviceContext& dc, COLORREF color) {
  std::uint32_t pixel = ToPixel(color & 0xFFFFFF);
  return dc.target->monochrome() ? ToMonochrome(pixel) : pixel;
}

// On false, color is left untouched.
bool BrushColor(const DeviceContext& dc, const GdiObject* brush, COLORREF& color) {
  if (!brush || brush->type != OBJ_BRUSH || brush->brush.lbStyle == BS_NULL) return false;
  color = brush->followsDc ? dc.attributes.dcBrushColor : brush->brush.lbColor;
  return true;
}

bool PenColor(const DeviceContext& dc, const GdiObject* pen, COLORREF& color, int& width) {
  if (!pen || pen->type != OBJ_PEN || pen->pen.lopnStyle == static_cast<UINT>(PS_NULL)) return false;
  color = pen->followsDc ? dc.attributes.dcPenColor : pen->pen.lopnColor;
  // A pen of width 0 still draws one pixel wide.
  width = std::max<int>(1, pen->pen.lopnWidth.x);
  return true;
}

}  // namespace ombrix::gdi
