/*
 * Creates and deletes device contexts and keeps their drawing attributes. Calls resolve the handle
 * and then read or change the context in place; a handle that does not resolve gives the
 * function's failure value. The clip is held in device coordinates while callers use logical ones,
 * so the viewport origin is added on the way in and taken off on the way out. SaveDC and RestoreDC
 * copy the attributes as one block, so clip, viewport, colours and selected bitmap go back
 * together.
 */
#include "platform/gdi/device_context.h"

#include <algorithm>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/gdi/gdi_state.h"

using namespace ombrix::gdi;

namespace {

// Returns the old attribute so that a caller can put it back later. Value is deduced from both
// value and failure, so those arguments must have the same type.
template <typename Value, typename Member>
Value Exchange(HDC dc, Member member, Value value, Value failure) {
  auto context = FindDc(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  return std::exchange(context->attributes.*member, value);
}

template <typename Value, typename Member>
Value Read(HDC dc, Member member, Value failure) {
  auto context = FindDc(dc);
  return context ? context->attributes.*member : failure;
}

// Only shifts by the viewport origin; limiting the result to the current clip is left to the
// callers.
RECT ClipToDevice(const DcAttributes& a, int left, int top, int right, int bottom) {
  return {left + a.viewport.x, top + a.viewport.y, right + a.viewport.x, bottom + a.viewport.y};
}

int ClipKind(const RECT& clip) { return clip.left < clip.right && clip.top < clip.bottom ? SIMPLEREGION : NULLREGION; }

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
  if (dc && !FindDc(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Selected stock = StockBitmap();
  auto context = MakeContext(stock.object->bitmap, {0, 0}, {0, 0, 1, 1});
  // RestoreDC uses this flag to decide whether the drawing target has to follow the restored
  // bitmap.
  context->memory = true;
  context->attributes.bitmap = stock;
  return AddDc(context);
}

HDC CreateDCW(LPCWSTR, LPCWSTR, LPCWSTR, const void*) {
  // The stand-in printer: a page-sized image at the screen's depth.
  auto page = std::make_shared<PixelBitmap>(816, 1056, 32, false);
  std::fill(page->pixels().begin(), page->pixels().end(), 0xFFFFFFu);
  return AddDc(MakeContext(page, {0, 0}, {0, 0, page->width(), page->height()}));
}

BOOL DeleteDC(HDC dc) {
  auto context = RemoveDc(dc);
  if (!context) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (context->onRelease) context->onRelease();
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  // Dropping the high byte means a colour stored here cannot equal CLR_INVALID, so the old value
  // returned by a later call stays distinct from failure.
  return Exchange(dc, &DcAttributes::textColor, color & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcAttributes::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return Exchange(dc, &DcAttributes::bkColor, color & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DcAttributes::bkColor, CLR_INVALID); }

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return Exchange(dc, &DcAttributes::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DcAttributes::bkMode, 0); }
UINT SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &DcAttributes::textAlign, align, GDI_ERROR); }
UINT GetTextAlign(HDC dc) { return Read(dc, &DcAttributes::textAlign, GDI_ERROR); }
int SetROP2(HDC dc, int mode) { return Exchange(dc, &DcAttributes::rop2, mode, 0); }

int SaveDC(HDC dc) {
  auto context = FindDc(dc);
  if (!context) return 0;
  // Levels count from 1: the first save returns 1, which leaves 0 free for failure.
  context->saved.push_back(context->attributes);
  return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  auto context = FindDc(dc);
  if (!context || level == 0) return FALSE;
  const int depth = static_cast<int>(context->saved.size());
  // Negative levels count back from the newest save: with three saved, -1 gives 3 - 1 + 1 = 3, the
  // newest, -3 gives 1, and -4 gives 0, which is refused.
  const int target = level > 0 ? level : depth + level + 1;
  if (target < 1 || target > depth) return FALSE;
  context->attributes = context->saved[target - 1];
  // Discards the restored level and those above it. The copy has to come first, because this
  // destroys its source.
  context->saved.resize(target - 1);
  // Drawing goes to target, not to the selected bitmap, so the two must be brought back in step.
  if (context->memory && context->attributes.bitmap.object) context->target = context->attributes.bitmap.object->bitmap;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous) {
  auto context = FindDc(dc);
  if (!context) return FALSE;
  if (previous) *previous = context->attributes.viewport;
  context->attributes.viewport = {x, y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT origin) {
  auto context = FindDc(dc);
  if (!context || !origin) return FALSE;
  *origin = context->attributes.viewport;
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous) {
  auto context = FindDc(dc);
  if (!context) return FALSE;
  auto& origin = context->attributes.viewport;
  if (previous) *previous = origin;
  origin = {origin.x + dx, origin.y + dy};
  return TRUE;
}

// Keeps no brush origin: a valid handle is enough for success, and the previous origin is reported
// as (0, 0).
BOOL SetBrushOrgEx(HDC dc, int, int, LPPOINT previous) {
  if (!FindDc(dc)) return FALSE;
  if (previous) *previous = {};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT position) {
  auto context = FindDc(dc);
  if (!context || !position) return FALSE;
  *position = context->attributes.position;
  return TRUE;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto context = FindDc(dc);
  if (!context) return ERROR;
  auto& clip = context->attributes.clip;
  RECT r = ClipToDevice(context->attributes, left, top, right, bottom);
  clip = {std::max(clip.left, r.left), std::max(clip.top, r.top), std::min(clip.right, r.right),
          std::min(clip.bottom, r.bottom)};
  // Disjoint rectangles cross over: a clip of 0..10 cut with 20..30 gives left 20 and right 10.
  // Collapsing it to zero width keeps the stored clip well ordered, and ClipKind then answers
  // NULLREGION.
  if (clip.right < clip.left) clip.right = clip.left;
  if (clip.bottom < clip.top) clip.bottom = clip.top;
  return ClipKind(clip);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto context = FindDc(dc);
  if (!context) return ERROR;
  // Clipping is one rectangle: an excluded band along a whole edge shrinks it; anything else
  // is kept (drawing then may reach the excluded part, which callers repaint over).
  auto& clip = context->attributes.clip;
  RECT r = ClipToDevice(context->attributes, left, top, right, bottom);
  const bool spansX = r.left <= clip.left && r.right >= clip.right;
  const bool spansY = r.top <= clip.top && r.bottom >= clip.bottom;
  // With a clip of 0..100 by 0..50, excluding 0..100 by 0..10 moves the top to 10. The min and max
  // stop a band larger than the clip from turning it inside out; the clip ends up empty.
  if (spansX && r.top <= clip.top && r.bottom > clip.top) clip.top = std::min(r.bottom, clip.bottom);
  else if (spansX && r.bottom >= clip.bottom && r.top < clip.bottom) clip.bottom = std::max(r.top, clip.top);
  else if (spansY && r.left <= clip.left && r.right > clip.left) clip.left = std::min(r.right, clip.right);
  else if (spansY && r.right >= clip.right && r.left < clip.right) clip.right = std::max(r.left, clip.left);
  return ClipKind(clip);
}

int GetClipBox(HDC dc, LPRECT box) {
  auto context = FindDc(dc);
  if (!context || !box) return ERROR;
  const auto& a = context->attributes;
  RECT clip = a.clip;
  // The limits of the bitmap are in device pixels, so they are applied before the viewport is
  // taken off. Only the copy changes, not the stored clip.
  clip.left = std::max<LONG>(clip.left, 0);
  clip.top = std::max<LONG>(clip.top, 0);
  clip.right = std::min<LONG>(clip.right, context->target->width());
  clip.bottom = std::min<LONG>(clip.bottom, context->target->height());
  *box = {clip.left - a.viewport.x, clip.top - a.viewport.y, clip.right - a.viewport.x, clip.bottom - a.viewport.y};
  // A clip wholly outside the bitmap comes out reversed and is reported as empty.
  if (box->right < box->left) box->right = box->left;
  if (box->bottom < box->top) box->bottom = box->top;
  return ClipKind(*box);
}

int GetDeviceCaps(HDC dc, int index) {
  auto context = FindDc(dc);
  if (!context) return 0;
  switch (index) {
    case HORZRES: return context->target->width();
    case VERTRES: return context->target->height();
    case BITSPIXEL: return context->target->bitsPerPixel();
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  auto context = FindDc(dc);
  if (!context) return CLR_INVALID;
  Canvas canvas(*context);
  // toDevice limits the one-pixel rectangle to the clip, so an empty result means that the point
  // cannot be drawn.
  RECT r = canvas.toDevice({x, y, x + 1, y + 1});
  if (r.left >= r.right || r.top >= r.bottom) return CLR_INVALID;
  std::uint32_t pixel = PixelFor(*context, color);
  canvas.bitmap().setPixel(r.left, r.top, pixel);
  return ToColorRef(pixel);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  auto context = FindDc(dc);
  if (!context) return CLR_INVALID;
  Canvas canvas(*context);
  RECT r = canvas.toDevice({x, y, x + 1, y + 1});
  if (r.left >= r.right || r.top >= r.bottom) return CLR_INVALID;
  return ToColorRef(canvas.bitmap().pixel(r.left, r.top) & 0xFFFFFF);
}
