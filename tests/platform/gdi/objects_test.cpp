/*
 * Checks the handles behind pens, brushes, bitmaps and fonts from creation to deletion. GetObjectW
 * reads back what an object was made with, and the selection tests follow objects in and out of a
 * device context. The deletion checks separate ordinary objects, whose handles go stale, from
 * stock and system ones, which stay. The system colours are checked together with their brushes.
 */
#include "platform/gdi/objects.h"

#include <gtest/gtest.h>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/system_colors.h"
#include "tests/platform/gdi/memory_canvas.h"

using ombrix::test::MemoryCanvas;

TEST(GdiObjects, DescribeThemselves) {
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
  LOGPEN logPen;
  ASSERT_EQ(GetObjectW(pen, sizeof(logPen), &logPen), static_cast<int>(sizeof(LOGPEN)));
  EXPECT_EQ(logPen.lopnWidth.x, 3);
  EXPECT_EQ(logPen.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(GetObjectType(pen), OBJ_PEN);

  HBRUSH brush = CreateSolidBrush(RGB(9, 8, 7));
  LOGBRUSH logBrush;
  ASSERT_EQ(GetObjectW(brush, sizeof(logBrush), &logBrush), static_cast<int>(sizeof(LOGBRUSH)));
  EXPECT_EQ(logBrush.lbColor, RGB(9, 8, 7));
  EXPECT_EQ(logBrush.lbStyle, BS_SOLID);

  HBITMAP bitmap = CreateBitmap(31, 14, 1, 32, nullptr);
  BITMAP info;
  ASSERT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(info.bmWidth, 31);
  EXPECT_EQ(info.bmHeight, 14);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // Without a buffer the call answers the size it needs, so a caller can ask before providing one.
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(GetObjectW(bitmap, 4, &info), 0) << "a short buffer is refused";

  // The three kinds share the same life: the first deletion succeeds, after which the handle has
  // no type and cannot be deleted again.
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(bitmap)}) {
    EXPECT_TRUE(DeleteObject(object));
    EXPECT_FALSE(DeleteObject(object)) << "a stale handle is refused";
    EXPECT_EQ(GetObjectType(object), 0u);
  }
}

TEST(GdiObjects, StockObjectsAreSharedAndSurviveDeletion) {
  HGDIOBJ white = GetStockObject(WHITE_BRUSH);
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
  // Deleting a stock object reports success but leaves it in place; the brush must still answer
  // its colour afterwards.
  EXPECT_TRUE(DeleteObject(white));
  LOGBRUSH brush;
  ASSERT_NE(GetObjectW(white, sizeof(brush), &brush), 0);
  EXPECT_EQ(brush.lbColor, RGB(255, 255, 255));
  EXPECT_EQ(GetStockObject(NULL_BRUSH), GetStockObject(HOLLOW_BRUSH));
  // 9 is a gap in the stock object numbering, so it is refused like the negative index.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
}

TEST(GdiObjects, SelectObjectAnswersThePreviousOneOfItsKind) {
  MemoryCanvas canvas(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  // A new context starts with the black stock pen, which is what the first selection hands back.
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen);
  EXPECT_EQ(SelectObject(canvas.dc(), old), pen);
  EXPECT_EQ(SelectObject(canvas.dc(), reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(0x4321), pen), nullptr);
  DeleteObject(pen);
}

TEST(GdiObjects, ABrushDeletedWhileSelectedStaysUsableThere) {
  MemoryCanvas canvas(4, 4);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(canvas.dc(), brush);
  // Deletion succeeds while the context still holds the brush, and the fill below must still be
  // blue. (1, 1) is sampled because the default black pen draws the outline in rows and columns 0
  // and 3.
  EXPECT_TRUE(DeleteObject(brush));
  Rectangle(canvas.dc(), 0, 0, 4, 4);
  EXPECT_EQ(canvas.at(1, 1), RGB(0, 0, 255));
  SelectObject(canvas.dc(), old);
}

TEST(GdiObjects, DcBrushFollowsTheContextColour) {
  MemoryCanvas canvas(4, 4);
  SetDCBrushColor(canvas.dc(), RGB(10, 200, 30));
  RECT all = {0, 0, 4, 4};
  // The stock brush has no fixed colour: the fill takes the one set in the context it is used
  // with.
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  EXPECT_EQ(canvas.at(2, 2), RGB(10, 200, 30));
}

TEST(SystemColors, ClassicSchemeAndItsBrushes) {
  struct Case {
    int index;
    COLORREF color;
  };
  for (auto [index, color] : {Case{COLOR_BTNFACE, RGB(212, 208, 200)}, Case{COLOR_WINDOW, RGB(255, 255, 255)},
                              Case{COLOR_WINDOWTEXT, RGB(0, 0, 0)}, Case{COLOR_HIGHLIGHT, RGB(10, 36, 106)},
                              Case{COLOR_BTNSHADOW, RGB(128, 128, 128)}, Case{COLOR_3DDKSHADOW, RGB(64, 64, 64)},
                              Case{COLOR_GRAYTEXT, RGB(128, 128, 128)}, Case{COLOR_INFOBK, RGB(255, 255, 225)}}) {
    EXPECT_EQ(GetSysColor(index), color) << index;
    LOGBRUSH brush;
    ASSERT_NE(GetObjectW(GetSysColorBrush(index), sizeof(brush), &brush), 0);
    EXPECT_EQ(brush.lbColor, color);
  }
  EXPECT_EQ(GetSysColorBrush(99), nullptr);
  // 0 is also the colour black, as for COLOR_WINDOWTEXT above, so the null brush is the clearer
  // sign of a bad index.
  EXPECT_EQ(GetSysColor(-1), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  DeleteObject(face);
  EXPECT_EQ(GetObjectType(face), OBJ_BRUSH) << "system brushes are not deleted";
}
