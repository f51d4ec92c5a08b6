/*
 * Fills image lists from small strips painted in memory, draws the images on a second canvas and
 * checks single pixels there. Strip() paints green images whose white first column becomes
 * transparent when ImageList_AddMasked takes white as the mask colour, so the pixels on either
 * side of that column's edge tell whether the mask works. Where a test draws several times on one
 * canvas, later images cover earlier ones and the order matters.
 */
#include "platform/controls/image_list.h"

#include <gtest/gtest.h>

#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "tests/platform/gdi/memory_canvas.h"

using ombrix::test::MemoryCanvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBack = RGB(10, 20, 30);

// A strip whose image i is green with a white (transparent) left half-column band.
HBITMAP Strip(MemoryCanvas& canvas, int width, int height) {
  HBRUSH green = CreateSolidBrush(kGreen);
  RECT all = {0, 0, width, height};
  FillRect(canvas.dc(), &all, green);
  DeleteObject(green);
  // One pixel column for each image of 16: a strip of 32 gets white at x = 0 and x = 16.
  for (int x = 0; x < width; x += 16)
    for (int y = 0; y < height; ++y) SetPixel(canvas.dc(), x, y, kWhite);
  return canvas.bitmap();
}

}  // namespace

TEST(ImageList, StripsGiveOneImagePerWholeColumn) {
  struct Case {
    int width;
    int images;
  };
  // The width is divided by 16 and the rest dropped: 194 gives 12 images with 2 pixels over, and
  // 15 gives none, which is answered with -1.
  for (auto [width, images] : {Case{64, 4}, Case{194, 12}, Case{16, 1}, Case{15, 0}}) {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    MemoryCanvas strip(width, 16);
    const int first = ImageList_AddMasked(list, Strip(strip, width, 16), kWhite);
    EXPECT_EQ(first, images ? 0 : -1) << width;
    EXPECT_EQ(ImageList_GetImageCount(list), images) << width;
    if (images) {
      EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap(), kWhite), images) << "the next index";
    }
    ImageList_Destroy(list);
  }
}

TEST(ImageList, DrawsTransparentlyWhereTheMaskIs) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  MemoryCanvas strip(32, 16);
  ImageList_AddMasked(list, Strip(strip, 32, 16), kWhite);
  EXPECT_EQ(strip.at(0, 0), RGB(0, 0, 0)) << "the masked pixels of the bitmap turn black";
  MemoryCanvas screen(40, 20, kBack);
  // Image 1 covers x 4 to 19 and y 2 to 17, so (19, 17) is its last pixel.
  ASSERT_TRUE(ImageList_Draw(list, 1, screen.dc(), 4, 2, ILD_NORMAL));
  EXPECT_EQ(screen.at(4, 2), kBack) << "transparent column";
  EXPECT_EQ(screen.at(5, 2), kGreen);
  EXPECT_EQ(screen.at(19, 17), kGreen);
  EXPECT_EQ(screen.at(20, 17), kBack) << "outside the image";
  ImageList_Draw(list, 0, screen.dc(), 20, 0, ILD_MASK);
  EXPECT_EQ(screen.at(20, 0), kWhite);
  EXPECT_EQ(screen.at(21, 0), RGB(0, 0, 0));
  ImageList_SetBkColor(list, RGB(255, 0, 0));
  ImageList_Draw(list, 0, screen.dc(), 0, 0, ILD_NORMAL);
  EXPECT_EQ(screen.at(0, 0), RGB(255, 0, 0)) << "a background colour fills the masked part";
  ImageList_Draw(list, 0, screen.dc(), 0, 0, ILD_TRANSPARENT);
  ImageList_Draw(list, 0, screen.dc(), 0, 0, ILD_BLEND50);
  EXPECT_NE(screen.at(5, 5), kGreen) << "blended with the selection colour";
  EXPECT_FALSE(ImageList_Draw(list, 2, screen.dc(), 0, 0, ILD_NORMAL));
  ImageList_Destroy(list);
}

TEST(ImageList, WithoutMaskEveryPixelIsDrawn) {
  // Without ILC_MASK the list keeps no transparency, so white is drawn even with ILD_TRANSPARENT.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24, 0, 1);
  MemoryCanvas strip(16, 16);
  ImageList_AddMasked(list, Strip(strip, 16, 16), kWhite);
  MemoryCanvas screen(16, 16, kBack);
  ImageList_Draw(list, 0, screen.dc(), 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(screen.at(0, 0), kWhite);
  ImageList_Destroy(list);
}

TEST(ImageList, MaskBitmapsAndRemoval) {
  HIMAGELIST list = ImageList_Create(2, 1, ILC_MASK, 0, 1);
  MemoryCanvas strip(4, 1, kGreen);
  // Set bits are transparent. The strip splits into two images, with bits 1 0 and 0 1, so image 1
  // shows green and then the background. Rows are padded to 16 bits, hence the second byte.
  const BYTE maskBits[2] = {0x90, 0};  // 1 0 0 1
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, maskBits);
  EXPECT_EQ(ImageList_Add(list, strip.bitmap(), mask), 0);
  MemoryCanvas screen(2, 1, kBack);
  ImageList_Draw(list, 1, screen.dc(), 0, 0, ILD_NORMAL);
  EXPECT_EQ(screen.at(0, 0), kGreen);
  EXPECT_EQ(screen.at(1, 0), kBack);
  int width = 0, height = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &width, &height));
  EXPECT_EQ(width, 2);
  // Index 0 leaves one image, 5 is out of range, and -1 empties the list.
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  EXPECT_FALSE(ImageList_Remove(list, 5));
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_Add(list, strip.bitmap(), nullptr), -1) << "a destroyed list is refused";
  EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 0, 1), nullptr);
  DeleteObject(mask);
}

TEST(ImageList, DisabledDrawingEmbossesTheDarkPixels) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
  MemoryCanvas strip(16, 16);
  ImageList_AddMasked(list, Strip(strip, 16, 16), kWhite);
  MemoryCanvas screen(16, 16, kBack);
  ombrix::controls::DrawImageDisabled(list, 0, screen.dc(), 0, 0);
  // This green counts as dark, so it is replaced by the shadow colour.
  EXPECT_EQ(screen.at(8, 8), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(screen.count({0, 0, 16, 16}, kGreen), 0);
  ImageList_Destroy(list);
}
