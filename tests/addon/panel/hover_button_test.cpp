/*
 * Checks that an owner-drawn button picks its picture by state, by painting it into a small memory
 * bitmap and comparing one pixel for each state. The pressed state arrives in the draw item, while
 * the hover state is kept by the button between mouse messages, so the two are driven separately.
 */
#include "addon/panel/hover_button.h"

#include <gtest/gtest.h>

#include "addon/module/module_helpers.h"
#include "platform/controls/owner_draw.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "tests/support/resource_module_scope.h"

namespace {

// The close button's frames: bright, dark and medium red squares with a white cross.
COLORREF DrawnColour(CHoverButton& button, UINT state) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A new memory context holds a single monochrome pixel, so a 32-bit bitmap must be selected
  // before drawing or the colours would be lost.
  HBITMAP target = CreateBitmap(14, 14, 1, 32, nullptr);
  HGDIOBJ previous = SelectObject(dc, target);
  DRAWITEMSTRUCT item{};
  item.hDC = dc;
  item.itemState = state;
  item.rcItem = {0, 0, 14, 14};
  button.DrawItem(&item);
  const COLORREF colour = GetPixel(dc, 1, 1);
  // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected into a
  // context.
  SelectObject(dc, previous);
  DeleteObject(target);
  DeleteDC(dc);
  return colour;
}

TEST(HoverButton, ShowsThePressedHoveredOrNormalFrame) {
  const ombrix::test::ResourceModuleScope resources(GetAddonModule());
  HWND parent = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND window = CreateWindowExW(0, u"Button", u"", WS_CHILD | BS_OWNERDRAW, 5, 5, 30, 30, parent, nullptr, nullptr, nullptr);
  CHoverButton button;
  ASSERT_TRUE(button.SubclassWindow(window));
  ASSERT_TRUE(button.LoadFrames(4010));
  RECT size{};
  GetClientRect(window, &size);
  // The window was made 30 by 30, so 14 shows that loading the frames shrank it to their size.
  EXPECT_EQ(size.right, 14);
  EXPECT_EQ(size.bottom, 14);

  const COLORREF normal = DrawnColour(button, 0);
  const COLORREF pressed = DrawnColour(button, ODS_SELECTED);
  // Sent straight to the window, the message takes effect before the next line and needs no real
  // mouse or hover delay.
  SendMessageW(window, WM_MOUSEHOVER, 0, 0);
  EXPECT_TRUE(button.IsHovered());
  const COLORREF hovered = DrawnColour(button, 0);
  EXPECT_EQ(DrawnColour(button, ODS_SELECTED), pressed);  // pressed wins over hover
  SendMessageW(window, WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(button.IsHovered());
  EXPECT_EQ(DrawnColour(button, 0), normal);

  EXPECT_NE(normal, pressed);
  EXPECT_NE(normal, hovered);
  EXPECT_NE(pressed, hovered);
  // Reds, darker when pressed than when hovered, brightest at rest.
  EXPECT_GT(GetRValue(normal), GetRValue(hovered));
  EXPECT_GT(GetRValue(hovered), GetRValue(pressed));
  button.UnsubclassWindow();
  DestroyWindow(parent);
}

}  // namespace
