/*
 * Draws the system's five fixed icons from a small constant table of shapes, colours and signs
 * instead of from bitmaps. LoadIconW turns a numeric id into a handle, which is the address of the
 * matching table entry. DrawIcon looks that address up again, then paints the shape and, over it,
 * the sign. Nothing here changes after start-up, so handles need no release.
 */
#include "platform/controls/system_icons.h"

#include <algorithm>
#include <array>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace {

using ombrix::kernel::FailWith;

enum class Shape { Window, Disc, Triangle };

struct SystemIcon {
  WORD id;
  Shape shape;
  COLORREF fill;
  const char16_t* sign;  // drawn white in the middle
};

// One entry per system icon; a handle is the address of its entry.
constexpr std::array<SystemIcon, 5> kSystemIcons{{
    {32512, Shape::Window, RGB(255, 255, 255), u""},
    {32513, Shape::Disc, RGB(204, 0, 0), u"X"},
    {32514, Shape::Disc, RGB(30, 80, 200), u"?"},
    {32515, Shape::Triangle, RGB(240, 190, 0), u"!"},
    {32516, Shape::Disc, RGB(30, 80, 200), u"i"},
}};

// The cast only fits the handle type; the table is constant, so nothing may write through a
// handle.
HICON HandleOf(const SystemIcon& icon) { return reinterpret_cast<HICON>(const_cast<SystemIcon*>(&icon)); }

// Compares addresses without reading through the handle, so a value that did not come from
// HandleOf gives nullptr.
const SystemIcon* Find(HICON handle) {
  const auto found = std::find_if(kSystemIcons.begin(), kSystemIcons.end(),
                                  [handle](const SystemIcon& icon) { return HandleOf(icon) == handle; });
  return found == kSystemIcons.end() ? nullptr : &*found;
}

void DrawShape(HDC dc, int x, int y, const SystemIcon& icon) {
  HBRUSH fill = CreateSolidBrush(icon.fill);
  HPEN edge = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  HGDIOBJ oldPen = SelectObject(dc, edge);
  const int size = kSystemIconSize;
  if (icon.shape == Shape::Disc) {
    Ellipse(dc, x + 1, y + 1, x + size - 1, y + size - 1);
  } else if (icon.shape == Shape::Triangle) {
    const POINT corners[] = {{x + size / 2, y + 1}, {x + size - 1, y + size - 2}, {x + 1, y + size - 2}};
    Polygon(dc, corners, 3);
  } else {
    Rectangle(dc, x + 2, y + 4, x + size - 2, y + size - 4);
    const RECT caption{x + 3, y + 5, x + size - 3, y + 10};
    HBRUSH blue = CreateSolidBrush(RGB(10, 36, 106));
    FillRect(dc, &caption, blue);
    DeleteObject(blue);
  }
  // The DC gets its earlier pen and brush back first, because GDI objects must not be deleted
  // while they are selected.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(edge);
  DeleteObject(fill);
}

void DrawSign(HDC dc, int x, int y, const SystemIcon& icon) {
  if (!*icon.sign) return;
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Liberation Sans");
  HGDIOBJ oldFont = SelectObject(dc, font);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  // The triangle's yellow fill takes a black sign; the other shapes take a white one.
  const COLORREF oldColour = SetTextColor(dc, icon.shape == Shape::Triangle ? RGB(0, 0, 0) : RGB(255, 255, 255));
  // The triangle's sign sits low, where the triangle is wide.
  RECT area{x, y + (icon.shape == Shape::Triangle ? 5 : 0), x + kSystemIconSize, y + kSystemIconSize};
  DrawTextW(dc, icon.sign, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

}  // namespace

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  // An integer resource name carries its id in the pointer value itself, below 65536. A real
  // string pointer has to be turned away before the cast to WORD, which would cut it down to an
  // arbitrary id.
  if (module || !IS_INTRESOURCE(name)) return FailWith<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
  for (const SystemIcon& icon : kSystemIcons)
    if (icon.id == id) return HandleOf(icon);
  return FailWith<HICON>(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
}

BOOL DrawIcon(HDC dc, int x, int y, HICON handle) {
  const SystemIcon* icon = Find(handle);
  if (!icon) return FailWith<BOOL>(ERROR_INVALID_ICON_HANDLE, FALSE);
  DrawShape(dc, x, y, *icon);
  DrawSign(dc, x, y, *icon);
  return TRUE;
}
