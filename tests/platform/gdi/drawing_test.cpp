/*
 * Draws single shapes on a small white canvas and counts or samples the resulting pixels, which
 * pins down the edges that the GDI calls include or leave out. A test that selects a pen or brush
 * puts the previous one back before deleting its own. The last test needs no canvas: it takes one
 * rectangle through the rectangle functions, where later checks build on the result of earlier
 * steps.
 */
#include "platform/gdi/drawing.h"

#include <gtest/gtest.h>

#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"
#include "tests/platform/gdi/memory_canvas.h"

using ombrix::test::MemoryCanvas;

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
}  // namespace

TEST(Drawing, FillRectExcludesRightAndBottom) {
  MemoryCanvas canvas(10, 10);
  HBRUSH red = CreateSolidBrush(kRed);
  RECT r = {2, 3, 6, 8};
  EXPECT_EQ(FillRect(canvas.dc(), &r, red), 1);
  // Right minus left is 4 and bottom minus top is 5; (2, 3) and (5, 7) are the outermost red
  // corners.
  EXPECT_EQ(canvas.count({0, 0, 10, 10}, kRed), 4 * 5);
  EXPECT_EQ(canvas.at(2, 3), kRed);
  EXPECT_EQ(canvas.at(5, 7), kRed);
  EXPECT_EQ(canvas.at(6, 7), kWhite);
  EXPECT_EQ(canvas.at(5, 8), kWhite);
  EXPECT_EQ(FillRect(canvas.dc(), &r, nullptr), 0);
  DeleteObject(red);
}

TEST(Drawing, RectangleOutlinesWithPenAndFillsWithBrush) {
  MemoryCanvas canvas(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), brush);
  Rectangle(canvas.dc(), 1, 1, 6, 5);
  // The shape covers x 1 to 5 and y 1 to 4, 20 pixels: two rows of 5 and two side columns of 2 are
  // outline, leaving 3 by 2 inside.
  EXPECT_EQ(canvas.count({0, 0, 10, 10}, kRed), 2 * 5 + 2 * 2);
  EXPECT_EQ(canvas.count({0, 0, 10, 10}, kBlue), 3 * 2);
  EXPECT_EQ(canvas.at(5, 4), kRed);
  EXPECT_EQ(canvas.at(6, 4), kWhite);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  Rectangle(canvas.dc(), 7, 7, 10, 10);
  EXPECT_EQ(canvas.count({7, 7, 10, 10}, kBlue), 4) << "without a pen the shape is one pixel smaller";
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Drawing, LineToStopsBeforeItsEndAndMovesThePosition) {
  MemoryCanvas canvas(10, 10);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  POINT previous;
  MoveToEx(canvas.dc(), 1, 2, &previous);
  LineTo(canvas.dc(), 8, 2);
  EXPECT_EQ(canvas.count({0, 0, 10, 10}, kRed), 7);
  EXPECT_EQ(canvas.at(8, 2), kWhite);
  // No start is given: the line goes on from (8, 2), where the first one ended without painting,
  // and that pixel is painted now.
  LineTo(canvas.dc(), 8, 6);
  EXPECT_EQ(canvas.at(8, 2), kRed);
  EXPECT_EQ(canvas.at(8, 5), kRed);
  EXPECT_EQ(canvas.at(8, 6), kWhite);
  POINT now;
  GetCurrentPositionEx(canvas.dc(), &now);
  EXPECT_EQ(now.x, 8);
  EXPECT_EQ(now.y, 6);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(Drawing, FrameInvertAndFocusRectangles) {
  MemoryCanvas canvas(10, 10);
  HBRUSH blue = CreateSolidBrush(kBlue);
  RECT r = {1, 1, 5, 5};
  FrameRect(canvas.dc(), &r, blue);
  // A 4 by 4 frame one pixel thick: 16 pixels less the 2 by 2 inside.
  EXPECT_EQ(canvas.count({0, 0, 10, 10}, kBlue), 12);
  EXPECT_EQ(canvas.at(2, 2), kWhite);
  InvertRect(canvas.dc(), &r);
  EXPECT_EQ(canvas.at(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(canvas.at(1, 1), RGB(255, 255, 0));
  RECT focus = {6, 6, 10, 10};
  DrawFocusRect(canvas.dc(), &focus);
  EXPECT_GT(canvas.count(focus, RGB(0, 0, 0)), 0);
  EXPECT_EQ(canvas.at(7, 7), kWhite);
  // The focus rectangle is drawn by exclusive or, so only a second call with the same rectangle
  // restores the 16 white pixels.
  DrawFocusRect(canvas.dc(), &focus);
  EXPECT_EQ(canvas.count(focus, kWhite), 16) << "drawing it twice takes it away";
  DeleteObject(blue);
}

TEST(Drawing, EdgesUseThe3dColours) {
  MemoryCanvas canvas(10, 10);
  RECT r = {0, 0, 10, 10};
  // The edge is two pixels thick, so columns 0 and 1 and columns 8 and 9 are sampled, at y = 5
  // away from the corners. BF_ADJUST moves the rectangle in past both lines, from 0..10 to 2..8.
  DrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(canvas.at(0, 5), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(canvas.at(9, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(canvas.at(1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(canvas.at(8, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.at(5, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.right, 8);
  RECT sunken = {0, 0, 10, 10};
  DrawEdge(canvas.dc(), &sunken, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(canvas.at(0, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.at(1, 5), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(canvas.at(9, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST(Drawing, PolygonFillsItsInside) {
  MemoryCanvas canvas(10, 10);
  HBRUSH blue = CreateSolidBrush(kBlue);
  HGDIOBJ oldBrush = SelectObject(canvas.dc(), blue);
  // Without a pen only the brush paints, so the blue pixels show the fill alone.
  HGDIOBJ oldPen = SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  POINT triangle[] = {{0, 0}, {8, 0}, {4, 4}};
  Polygon(canvas.dc(), triangle, 3);
  EXPECT_EQ(canvas.at(4, 1), kBlue);
  EXPECT_EQ(canvas.at(0, 3), kWhite);
  EXPECT_EQ(canvas.at(4, 6), kWhite);
  SelectObject(canvas.dc(), oldBrush);
  SelectObject(canvas.dc(), oldPen);
  DeleteObject(blue);
}

TEST(Rect, Arithmetic) {
  RECT r;
  SetRect(&r, 1, 2, 5, 6);
  InflateRect(&r, 1, 1);
  RECT expected = {0, 1, 6, 7};
  EXPECT_TRUE(EqualRect(&r, &expected));
  // {0, 1, 6, 7} moved by (2, 3) is {2, 4, 8, 10}, the rectangle used in the checks that follow.
  OffsetRect(&r, 2, 3);
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 10);
  EXPECT_TRUE(PtInRect(&r, {2, 4}));
  EXPECT_FALSE(PtInRect(&r, {8, 4})) << "the right edge is outside";
  RECT other = {5, 5, 20, 20}, both;
  EXPECT_TRUE(IntersectRect(&both, &r, &other));
  EXPECT_EQ(both.left, 5);
  EXPECT_EQ(both.right, 8);
  RECT far = {30, 30, 40, 40};
  // Without an overlap the call answers false and empties its output, so nothing of the earlier
  // result is left in both.
  EXPECT_FALSE(IntersectRect(&both, &r, &far));
  EXPECT_TRUE(IsRectEmpty(&both));
  EXPECT_TRUE(UnionRect(&both, &r, &far));
  EXPECT_EQ(both.right, 40);
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
}
