/*
 * Checks drawing between device contexts pixel by pixel: raster operations, monochrome conversion,
 * masks, stretching, overlapping copies, bitmap sections, PNG output and the saved state of a
 * context. Tests paint small canvases with known colours, run one or more operations and compare
 * single pixels or count them in a rectangle. Bitmaps and brushes selected by hand follow a fixed
 * order: the previous object is selected back before the new one is deleted.
 */
#include "platform/gdi/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/png_output.h"
#include "tests/platform/gdi/memory_canvas.h"
#include "tests/support/temp_directory.h"

using ombrix::test::MemoryCanvas;

TEST(BitBlt, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  const COLORREF source = RGB(0xF0, 0x0F, 0x33);
  const COLORREF destination = RGB(0xCC, 0xAA, 0x0F);
  // The operations work bit by bit on each channel. For red, with source F0 and destination CC:
  // AND gives C0, OR gives FC, XOR gives 3C, and inverting the destination gives 33.
  for (auto [rop, expected] : {Case{SRCCOPY, source}, Case{SRCAND, RGB(0xC0, 0x0A, 0x03)},
                               Case{SRCPAINT, RGB(0xFC, 0xAF, 0x3F)}, Case{SRCINVERT, RGB(0x3C, 0xA5, 0x3C)},
                               Case{NOTSRCCOPY, RGB(0x0F, 0xF0, 0xCC)}, Case{DSTINVERT, RGB(0x33, 0x55, 0xF0)},
                               Case{BLACKNESS, RGB(0, 0, 0)}, Case{WHITENESS, RGB(255, 255, 255)}}) {
    MemoryCanvas from(4, 4, source);
    MemoryCanvas to(4, 4, destination);
    // The 2 by 2 block starts at (1, 1), so it covers (1, 1) to (2, 2) and leaves the corners (0,
    // 0) and (3, 3) alone.
    ASSERT_TRUE(BitBlt(to.dc(), 1, 1, 2, 2, from.dc(), 0, 0, rop)) << std::hex << rop;
    EXPECT_EQ(to.at(1, 1), expected) << std::hex << rop;
    EXPECT_EQ(to.at(2, 2), expected) << std::hex << rop;
    EXPECT_EQ(to.at(0, 0), destination) << "outside the block";
    EXPECT_EQ(to.at(3, 3), destination) << "outside the block";
  }
}

TEST(BitBlt, PatternOperationsUseTheSelectedBrush) {
  MemoryCanvas to(4, 4, RGB(0, 0, 0xFF));
  HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0, 0));
  HGDIOBJ old = SelectObject(to.dc(), brush);
  PatBlt(to.dc(), 0, 0, 2, 4, PATCOPY);
  // XOR of the red brush with the blue canvas gives FF 00 FF, the value expected at (3, 0).
  PatBlt(to.dc(), 2, 0, 2, 4, PATINVERT);
  EXPECT_EQ(to.at(0, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(to.at(3, 0), RGB(0xFF, 0, 0xFF));
  EXPECT_FALSE(PatBlt(to.dc(), 0, 0, 1, 1, SRCCOPY)) << "no source to read";
  // A brush must not be deleted while it is selected, so the old one goes back first.
  SelectObject(to.dc(), old);
  DeleteObject(brush);
}

TEST(BitBlt, MonochromeConversionsFollowTheColours) {
  // Colour to monochrome: the source's background colour becomes white, all else black.
  MemoryCanvas colour(4, 1, RGB(255, 0, 255));
  SetPixel(colour.dc(), 1, 0, RGB(0, 128, 0));
  // The conversion compares pixels with the background colour of the source context, so it has to
  // be set there and before the blit.
  SetBkColor(colour.dc(), RGB(255, 0, 255));
  HDC maskDc = CreateCompatibleDC(nullptr);
  HBITMAP mask = CreateBitmap(4, 1, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  BitBlt(maskDc, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(maskDc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(maskDc, 1, 0), RGB(0, 0, 0));
  // Monochrome to colour: white becomes the destination's background colour, black its text colour.
  MemoryCanvas target(4, 1);
  // In this direction the two colours are taken from the destination context. Pixel 0 of the mask
  // is white and becomes 9, 9, 9; pixel 1 is black and becomes 1, 2, 3.
  SetTextColor(target.dc(), RGB(1, 2, 3));
  SetBkColor(target.dc(), RGB(9, 9, 9));
  BitBlt(target.dc(), 0, 0, 4, 1, maskDc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.at(0, 0), RGB(9, 9, 9));
  EXPECT_EQ(target.at(1, 0), RGB(1, 2, 3));
  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
}

TEST(BitBlt, TheMaskedTransparencyIdiomKeepsTheBackground) {
  // The classic two-step: AND with the mask, then OR the image whose transparent part is black.
  MemoryCanvas image(3, 1, RGB(0, 0, 0));
  SetPixel(image.dc(), 1, 0, RGB(200, 10, 10));
  HDC maskDc = CreateCompatibleDC(nullptr);
  // 0xA0 is 1010 0000 and the leftmost pixel is the highest bit. The second byte is padding, since
  // CreateBitmap takes rows in multiples of 16 bits.
  const BYTE maskBits[2] = {0xA0, 0};  // 1 0 1: transparent, opaque, transparent
  HBITMAP mask = CreateBitmap(3, 1, 1, 1, maskBits);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  MemoryCanvas screen(3, 1, RGB(0, 100, 0));
  // Black and white make the mask expand to all zeros or all ones, so the AND either clears a
  // pixel or leaves it unchanged. Other colours would tint the background.
  SetTextColor(screen.dc(), RGB(0, 0, 0));
  SetBkColor(screen.dc(), RGB(255, 255, 255));
  BitBlt(screen.dc(), 0, 0, 3, 1, maskDc, 0, 0, SRCAND);
  // After the AND the screen is green, black, green. The OR adds the red to the black gap, while
  // the image's black pixels change nothing, so the order of the two steps matters.
  BitBlt(screen.dc(), 0, 0, 3, 1, image.dc(), 0, 0, SRCPAINT);
  EXPECT_EQ(screen.at(0, 0), RGB(0, 100, 0));
  EXPECT_EQ(screen.at(1, 0), RGB(200, 10, 10));
  EXPECT_EQ(screen.at(2, 0), RGB(0, 100, 0));

  MemoryCanvas masked(3, 1, RGB(0, 100, 0));
  // MAKEROP4 takes the operation for mask bits of 1 first and the one for 0 second, which gives
  // the result of both steps above in one call.
  MaskBlt(masked.dc(), 0, 0, 3, 1, image.dc(), 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY));
  EXPECT_EQ(masked.at(0, 0), RGB(0, 100, 0)) << "mask 1: the destination stays";
  EXPECT_EQ(masked.at(1, 0), RGB(200, 10, 10)) << "mask 0: the source is copied";
  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
}

TEST(BitBlt, StretchAndOverlapAndTransparentCopy) {
  MemoryCanvas source(2, 1, RGB(255, 0, 0));
  SetPixel(source.dc(), 1, 0, RGB(0, 0, 255));
  MemoryCanvas wide(8, 2);
  StretchBlt(wide.dc(), 0, 0, 8, 2, source.dc(), 0, 0, 2, 1, SRCCOPY);
  // Two pixels stretched to 8 by 2 become two blocks of 4 by 2, hence 8 pixels of each colour.
  EXPECT_EQ(wide.count({0, 0, 4, 2}, RGB(255, 0, 0)), 8);
  EXPECT_EQ(wide.count({4, 0, 8, 2}, RGB(0, 0, 255)), 8);
  // Copying a block onto itself shifted reads the pixels as they were.
  BitBlt(wide.dc(), 2, 0, 6, 2, wide.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(wide.at(2, 0), RGB(255, 0, 0));
  EXPECT_EQ(wide.at(5, 0), RGB(255, 0, 0));
  // Column 6 is copied from column 4, which was blue but is itself overwritten with red by the
  // same call. Copying in place from left to right would leave red here.
  EXPECT_EQ(wide.at(6, 0), RGB(0, 0, 255));
  MemoryCanvas keyed(2, 1, RGB(7, 7, 7));
  // Red is the transparent colour, so the first pixel keeps the 7, 7, 7 below it and just the blue
  // one is copied.
  TransparentBlt(keyed.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 2, 1, RGB(255, 0, 0));
  EXPECT_EQ(keyed.at(0, 0), RGB(7, 7, 7));
  EXPECT_EQ(keyed.at(1, 0), RGB(0, 0, 255));
}

TEST(Bitmaps, CompatibleBitmapsTakeTheDepthOfTheContext) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(memory, 4, 4);
  BITMAP info;
  GetObjectW(mono, sizeof(info), &info);
  EXPECT_EQ(info.bmBitsPixel, 1) << "a fresh memory context holds a monochrome bitmap";
  MemoryCanvas colour(2, 2);
  HBITMAP deep = CreateCompatibleBitmap(colour.dc(), 4, 4);
  GetObjectW(deep, sizeof(info), &info);
  EXPECT_EQ(info.bmBitsPixel, 32);
  // An unknown context handle and, below, a negative width are answered with null.
  EXPECT_EQ(CreateCompatibleBitmap(reinterpret_cast<HDC>(0x99), 4, 4), nullptr);
  EXPECT_EQ(CreateBitmap(-1, 4, 1, 32, nullptr), nullptr);
  DeleteObject(mono);
  DeleteObject(deep);
  DeleteDC(memory);
}

TEST(Bitmaps, SectionBitsAndDrawingStayInLine) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 2;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* words = static_cast<std::uint32_t*>(bits);
  // The words hold 0x00RRGGBB, while a COLORREF is 0x00BBGGRR, so they can't be compared directly.
  // The first word is the bottom row's first pixel, (0, 1) on the context.
  words[0] = 0x00FF0000;  // bottom-left, red in B G R X order
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, section);
  EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0)) << "the caller's write is seen";
  SetPixel(dc, 2, 0, RGB(0, 0, 255));
  EXPECT_EQ(words[3 + 2], 0x000000FFu) << "drawing reaches the bits (top row is the last one)";
  // Rows of 24-bit pixels are padded to 4 bytes: 3 pixels take 9 bytes and become 12, so two rows
  // need 24, which is 18 + 6.
  BYTE copy[3 * 2 * 3 + 6] = {};
  BITMAPINFO request{};
  request.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  request.bmiHeader.biWidth = 3;
  // A negative height asks for the top row first, the reverse of the section's own order. The
  // third pixel of the top row therefore starts at byte 6, with blue first.
  request.bmiHeader.biHeight = -2;
  request.bmiHeader.biBitCount = 24;
  EXPECT_EQ(GetDIBits(dc, section, 0, 2, copy, &request, DIB_RGB_COLORS), 2);
  EXPECT_EQ(copy[2 * 3], 0xFF) << "top row, third pixel, blue byte";
  SelectObject(dc, old);
  DeleteObject(section);
  DeleteDC(dc);
}

TEST(PngOutput, WritesTheImage) {
  ombrix::test::TempDirectory directory;
  MemoryCanvas canvas(5, 3, RGB(0, 128, 255));
  const auto file = directory / "canvas.png";
  ASSERT_TRUE(ombrix::gdi::SaveBitmapAsPng(canvas.bitmap(), file));
  std::ifstream in(file, std::ios::binary);
  // The first 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of
  // chunk type, then width and height, 4 bytes each with the highest first. Their low bytes are at
  // 19 and 23.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  EXPECT_EQ(head.substr(1, 3), "PNG");
  EXPECT_EQ(static_cast<unsigned char>(head[19]), 5u) << "width in the header";
  EXPECT_EQ(static_cast<unsigned char>(head[23]), 3u) << "height in the header";
  EXPECT_TRUE(ombrix::gdi::SaveDcImageAsPng(canvas.dc(), directory / "dc.png"));
  EXPECT_FALSE(ombrix::gdi::SaveBitmapAsPng(nullptr, directory / "none.png"));
}

TEST(DeviceContexts, AttributesStackAndOrigin) {
  MemoryCanvas canvas(10, 10);
  HDC dc = canvas.dc();
  // The setters return the previous value, so this also checks the defaults of a new canvas: black
  // text and an opaque background.
  EXPECT_EQ(SetTextColor(dc, RGB(1, 1, 1)), RGB(0, 0, 0));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // What is set from here on is undone by RestoreDC; the text colour 1, 1, 1 and the transparent
  // mode were set before and so survive.
  const int level = SaveDC(dc);
  SetTextColor(dc, RGB(2, 2, 2));
  SetViewportOrgEx(dc, 3, 4, nullptr);
  SetPixel(dc, 0, 0, RGB(9, 9, 9));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(9, 9, 9));
  EXPECT_TRUE(RestoreDC(dc, level));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  // With the origin moved to (3, 4), the pixel drawn at (0, 0) landed here; the restore put the
  // origin back, so it is now read at its real place.
  EXPECT_EQ(GetPixel(dc, 3, 4), RGB(9, 9, 9)) << "drawn through the origin";
  EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing left to restore";
  IntersectClipRect(dc, 2, 2, 4, 4);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 4);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all = {0, 0, 10, 10};
  FillRect(dc, &all, red);
  // The fill asks for the whole canvas, but the clip from (2, 2) to (4, 4) excludes its right and
  // bottom edges and lets 2 by 2 pixels through.
  EXPECT_EQ(canvas.count(all, RGB(255, 0, 0)), 4);
  DeleteObject(red);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetTextColor(reinterpret_cast<HDC>(0x77)), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(0x77)));
}
