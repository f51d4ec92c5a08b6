/*
 * Creates pens, brushes and stock objects, selects them into contexts, describes them and deletes
 * them. Each creator wraps a GdiObject and hands it to the shared object table, which returns the
 * handle; later calls look that handle up again. Selection stores both the handle and a shared
 * pointer in the context, so an object's lifetime is shared between the table and the contexts
 * that hold it. Stock objects are made together on the first request and are kept by DeleteObject.
 */
#include "platform/gdi/objects.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/gdi/gdi_state.h"
#include "platform/gdi/system_colors.h"

using namespace ombrix::gdi;

namespace {

std::shared_ptr<GdiObject> MakePen(const LOGPEN& pen) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_PEN;
  object->pen = pen;
  return object;
}

std::shared_ptr<GdiObject> MakeBrush(const LOGBRUSH& brush) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BRUSH;
  object->brush = brush;
  return object;
}

// In LOGFONTW a negative height asks for a character height and a positive one for a cell height,
// hence the two signs among the stock fonts.
std::shared_ptr<GdiObject> MakeFont(const char16_t* face, LONG height, LONG weight) {
  LOGFONTW font;
  font.lfHeight = height;
  font.lfWeight = weight;
  // Stops one unit short of the array's end to leave room for the terminator.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_FONT;
  object->font = std::make_shared<FontInstance>(font);
  return object;
}

std::shared_ptr<GdiObject> MakeStock(int index) {
  std::shared_ptr<GdiObject> object;
  switch (index) {
    case WHITE_BRUSH: object = MakeBrush({BS_SOLID, RGB(255, 255, 255), 0}); break;
    case LTGRAY_BRUSH: object = MakeBrush({BS_SOLID, RGB(192, 192, 192), 0}); break;
    case GRAY_BRUSH: object = MakeBrush({BS_SOLID, RGB(128, 128, 128), 0}); break;
    case DKGRAY_BRUSH: object = MakeBrush({BS_SOLID, RGB(64, 64, 64), 0}); break;
    case BLACK_BRUSH: object = MakeBrush({BS_SOLID, RGB(0, 0, 0), 0}); break;
    case NULL_BRUSH: object = MakeBrush({BS_NULL, 0, 0}); break;
    case WHITE_PEN: object = MakePen({PS_SOLID, {1, 0}, RGB(255, 255, 255)}); break;
    case BLACK_PEN: object = MakePen({PS_SOLID, {1, 0}, RGB(0, 0, 0)}); break;
    case NULL_PEN: object = MakePen({PS_NULL, {1, 0}, 0}); break;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: object = MakeFont(u"Courier New", -13, FW_NORMAL); break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: object = MakeFont(u"MS Shell Dlg", -11, FW_NORMAL); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: object = MakeFont(u"System", 16, FW_BOLD); break;
    // The colour given here is not the one drawn with: followsDc makes BrushColor and PenColor
    // read the context's own colour instead.
    case DC_BRUSH: object = MakeBrush({BS_SOLID, RGB(255, 255, 255), 0}); object->followsDc = true; break;
    case DC_PEN: object = MakePen({PS_SOLID, {1, 0}, 0}); object->followsDc = true; break;
    // Indexes 9 and 15 name no stock object and end here, leaving a null handle in the array.
    default: return nullptr;
  }
  object->stock = true;
  return object;
}

// DC_PEN is the highest index, so the array has 20 slots; a stock object with a higher index needs
// this raised.
constexpr int kStockCount = DC_PEN + 1;

}  // namespace

// The static array is filled once, fonts included, so later calls are plain lookups and return the
// same handle for an index. MakeStock must not call back into this function, as the array would
// still be under construction.
HGDIOBJ GetStockObject(int index) {
  static const std::array<HGDIOBJ, kStockCount> stock = [] {
    std::array<HGDIOBJ, kStockCount> handles{};
    for (int i = 0; i < kStockCount; ++i)
      if (auto object = MakeStock(i)) handles[i] = AddObject(object);
    return handles;
  }();
  return index >= 0 && index < kStockCount ? stock[index] : nullptr;
}

// The width travels in the x part of lopnWidth, the only part PenColor reads.
HPEN CreatePen(int style, int width, COLORREF color) {
  LOGPEN pen{static_cast<UINT>(style), {width, 0}, color};
  return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return reinterpret_cast<HPEN>(AddObject(MakePen(*pen)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH brush{BS_SOLID, color & 0xFFFFFF, 0};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  // Other styles, such as hatches, are refused with a null handle and no last error.
  if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
  return reinterpret_cast<HBRUSH>(AddObject(MakeBrush(*brush)));
}

// The object's own type picks the slot, so one call serves pens, brushes, fonts and bitmaps.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
  auto context = FindDc(dc);
  auto object = FindObject(handle);
  if (!context || !object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto& a = context->attributes;
  Selected* slot = nullptr;
  switch (object->type) {
    case OBJ_PEN: slot = &a.pen; break;
    case OBJ_BRUSH: slot = &a.brush; break;
    case OBJ_FONT: slot = &a.font; break;
    case OBJ_BITMAP:
      // Only a memory context can change its target; others draw into the one they were made with.
      // No last error is set here.
      if (!context->memory) return nullptr;
      slot = &a.bitmap;
      break;
    default: return nullptr;
  }
  // Read before the slot is overwritten, so that the caller can restore it later.
  HGDIOBJ previous = slot->handle;
  *slot = {handle, object};
  // A bitmap also becomes the drawing target, and the clip is reset to its full size: a 64 x 32
  // bitmap gives {0, 0, 64, 32}. The viewport is left as it was.
  if (object->type == OBJ_BITMAP) {
    context->target = object->bitmap;
    a.clip = {0, 0, object->bitmap->width(), object->bitmap->height()};
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ handle) {
  auto object = FindObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // This drops only the table's reference; a context that has the object selected keeps it alive
  // through its own. For a stock object the call succeeds without doing anything.
  if (!object->stock) RemoveObject(handle);
  return TRUE;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
  auto object = FindObject(handle);
  if (!object) return 0;
  // Copies whole structures or nothing: a buffer that is too small gives 0 rather than a partial
  // copy.
  auto copy = [&](const auto& value) {
    const int needed = static_cast<int>(sizeof(value));
    if (!buffer) return needed;
    if (size < needed) return 0;
    std::memcpy(buffer, &value, sizeof(value));
    return needed;
  };
  switch (object->type) {
    case OBJ_PEN: return copy(object->pen);
    case OBJ_BRUSH: return copy(object->brush);
    case OBJ_FONT: return copy(object->font->logFont());
    case OBJ_BITMAP: {
      const auto& b = *object->bitmap;
      DIBSECTION section;
      section.dsBm.bmWidth = b.width();
      section.dsBm.bmHeight = b.height();
      section.dsBm.bmPlanes = 1;
      section.dsBm.bmBitsPixel = static_cast<WORD>(b.bitsPerPixel());
      // Rows of a plain bitmap are rounded up to 2 bytes: 10 pixels at 24 bits are 240 bits, so 30
      // bytes. A section rounds to 4 bytes and would give 32.
      section.dsBm.bmWidthBytes = ((b.width() * b.bitsPerPixel() + 15) / 16) * 2;
      if (!b.isSection()) return copy(section.dsBm);
      auto& bits = const_cast<PixelBitmap&>(b);
      section.dsBm.bmWidthBytes = b.sectionStride();
      // This points at the live bits, not at a copy, so it is valid only as long as the bitmap
      // exists.
      section.dsBm.bmBits = bits.sectionBits();
      // A size query, or a buffer too small for a DIBSECTION, is answered with the BITMAP part
      // alone; the full description needs a buffer of at least sizeof(DIBSECTION).
      if (!buffer || size < static_cast<int>(sizeof(DIBSECTION))) return copy(section.dsBm);
      section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      section.dsBmih.biWidth = b.width();
      // In a DIB header a negative height marks rows stored top-down.
      section.dsBmih.biHeight = b.topDown() ? -b.height() : b.height();
      section.dsBmih.biPlanes = 1;
      section.dsBmih.biBitCount = static_cast<WORD>(b.bitsPerPixel());
      section.dsBmih.biSizeImage = static_cast<DWORD>(b.sectionStride() * b.height());
      return copy(section);
    }
    default: return 0;
  }
}

DWORD GetObjectType(HGDIOBJ handle) {
  if (auto object = FindObject(handle)) return object->type;
  // Contexts live in a table of their own, so they are tried once no drawing object matches.
  if (auto dc = FindDc(reinterpret_cast<HDC>(handle))) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  return 0;
}

// The handle comes from the context's slot, not the table, so it may belong to an object already
// deleted.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  auto context = FindDc(dc);
  if (!context) return nullptr;
  const auto& a = context->attributes;
  switch (type) {
    case OBJ_PEN: return a.pen.handle;
    case OBJ_BRUSH: return a.brush.handle;
    case OBJ_FONT: return a.font.handle;
    case OBJ_BITMAP: return a.bitmap.handle;
    default: return nullptr;
  }
}

// Stored colours have a clear top byte, so a returned previous colour can't be mistaken for
// CLR_INVALID.
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  auto context = FindDc(dc);
  if (!context) return CLR_INVALID;
  return std::exchange(context->attributes.dcBrushColor, color & 0xFFFFFF);
}

COLORREF SetDCPenColor(HDC dc, COLORREF color) {
  auto context = FindDc(dc);
  if (!context) return CLR_INVALID;
  return std::exchange(context->attributes.dcPenColor, color & 0xFFFFFF);
}
