// Bitmap statics: the control takes the picture's size, or with SS_REALSIZECONTROL keeps its
// own and the picture is stretched to it; and dialog ids of 16 bits, so that -1 finds 65535.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/controls/static_control.h"
#include "platform/controls/system_icons.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/image_loading.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/platform/controls/control_host.h"

namespace {

using ombrix::test::ControlHost;

constexpr COLORREF kLeft = RGB(200, 0, 0);
constexpr COLORREF kRight = RGB(0, 0, 200);

// 20 x 10 at 32 bits: its left half red, its right half blue.
HBITMAP TwoHalves() {
  // The bits are 0x00RRGGBB while a COLORREF holds red in its low byte, so 0xC80000 here and
  // kLeft, 0x0000C8 as a number, are the same red of 200.
  std::vector<std::uint32_t> bits(200);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) bits[static_cast<std::size_t>(y * 20 + x)] = x < 10 ? 0xC80000u : 0x0000C8u;
  return CreateBitmap(20, 10, 1, 32, bits.data());
}

// The pixel at x, y of the control, as the screen shows it.
COLORREF PixelOf(HWND control, int x, int y) {
  // The control's own x and y go to the screen and from there to the client area of the top-level
  // window, since that window is what gets captured and the capture is indexed by its client
  // coordinates.
  HWND top = GetAncestor(control, GA_ROOT);
  RECT place{};
  GetWindowRect(control, &place);
  POINT at{place.left + x, place.top + y};
  ScreenToClient(top, &at);
  HBITMAP picture = ombrix::gdi::CaptureWindow(top);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  const COLORREF colour = GetPixel(dc, at.x, at.y);
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back before the context and the picture are deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  return colour;
}

TEST(StaticPicture, TheControlTakesThePicturesSizeUnlessItIsToFitThePicture) {
  const struct {
    const char* name;
    DWORD style;
    SIZE size;
    // Compared only when the style has SS_REALSIZECONTROL, so the zeros of the first case are
    // placeholders.
    COLORREF at30, at50;  // along the middle row
  } cases[] = {
      {"real size", SS_BITMAP, {20, 10}, 0, 0},
      {"fitted to the control", SS_BITMAP | SS_REALSIZECONTROL, {80, 40}, kLeft, kRight},
  };
  ControlHost host;
  HBITMAP picture = TwoHalves();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND control = host.add(WC_STATIC, u"", c.style, 7, {0, 0, 80, 40});
    SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    RECT client{};
    GetClientRect(control, &client);
    // Both controls are asked for as 80 x 40, so 20 x 10 shows that setting the picture resized
    // the first one.
    EXPECT_EQ(client.right, c.size.cx);
    EXPECT_EQ(client.bottom, c.size.cy);
    if (c.style & SS_REALSIZECONTROL) {
      // Twenty columns over 80 pixels are four pixels each: x = 30 falls in column 7, which is
      // red, and x = 50 in column 12, which is blue.
      EXPECT_EQ(PixelOf(control, 30, 20), c.at30) << "the left half stretched to 40 pixels";
      EXPECT_EQ(PixelOf(control, 50, 20), c.at50);
    }
    DestroyWindow(control);
  }
  // Setting the image does not hand the bitmap over: one picture serves both cases, and the test
  // deletes it after both controls are destroyed.
  DeleteObject(picture);
}

TEST(SystemIcons, EachHasItsOwnSharedHandleAndShowsInAnIconStatic) {
  const struct {
    LPCWSTR name;
    POINT inside;  // a point of the disc or the triangle beside its sign
    COLORREF fill;
  } cases[] = {
      {IDI_HAND, {6, 16}, RGB(204, 0, 0)},
      {IDI_QUESTION, {6, 16}, RGB(30, 80, 200)},
      {IDI_EXCLAMATION, {10, 26}, RGB(240, 190, 0)},
      {IDI_ASTERISK, {6, 16}, RGB(30, 80, 200)},
  };
  ControlHost host;
  std::vector<HICON> seen;
  for (const auto& c : cases) {
    HICON icon = LoadIconW(nullptr, c.name);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, c.name), icon) << "shared";
    // The question and asterisk icons share a fill colour, so the pixel check could not tell them
    // apart; their handles must differ.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), icon), 0);
    seen.push_back(icon);
    HWND control = host.add(WC_STATIC, u"", SS_ICON, 9, {10, 10, 42, 42});
    SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)), icon);
    EXPECT_EQ(PixelOf(control, c.inside.x, c.inside.y), c.fill);
    DestroyWindow(control);
  }
  EXPECT_EQ(LoadIconW(reinterpret_cast<HINSTANCE>(1), IDI_HAND), nullptr) << "only the system's icons";
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
}

TEST(DialogItems, IdsCompareInSixteenBits) {
  ControlHost host;
  HWND control = host.add(WC_STATIC, u"", SS_LEFT, 0xFFFF, {0, 0, 10, 10});
  EXPECT_EQ(GetDlgItem(host.window(), -1), control) << "IDC_STATIC finds the control made as 65535";
  EXPECT_EQ(GetDlgItem(host.window(), 0xFFFF), control);
  // 65534 differs only in the lowest bit, which shows that all sixteen bits still count.
  EXPECT_EQ(GetDlgItem(host.window(), 0xFFFE), nullptr);
}

}  // namespace
