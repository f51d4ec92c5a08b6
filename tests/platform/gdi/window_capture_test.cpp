/*
 * Creates real windows, captures them into bitmaps and checks single pixels, so that backgrounds,
 * WM_PAINT output, child offsets and clipping are told apart by colour. RegisterOnce supplies two
 * window classes, one with a background alone and one whose procedure also paints a blue square.
 * The layout test builds a small tree from them and reads the result through PixelOf, while the
 * message box test captures a dialog that runs on a second thread. The bitmaps belong to the
 * caller of CaptureWindow, and each is deleted here once its pixels have been read.
 */
#include "platform/gdi/window_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/user/dialog.h"
#include "platform/user/message_box.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_tree.h"

namespace {

std::filesystem::path Artifact(const char* name) {
  std::filesystem::path folder = std::filesystem::path(OMBRIX_BINARY_DIR) / "test-artifacts";
  std::filesystem::create_directories(folder);
  return folder / name;
}

// GetPixel works on a device context, so the bitmap is selected into a temporary memory one. The
// old object goes back before DeleteDC, because a bitmap still selected cannot be deleted by the
// caller.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF color = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return color;
}

// Paints a blue square at (2, 2)-(6, 6) of its client area.
LRESULT SquareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Default handling includes WM_ERASEBKGND, which fills the class brush around the square.
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  // FillRect leaves out the right and bottom edges, so the blue pixels run from 2 to 5 both ways.
  RECT square = {2, 2, 6, 6};
  FillRect(dc, &square, blue);
  DeleteObject(blue);
  EndPaint(hwnd, &paint);
  return 0;
}

// A function-local static runs its initializer once per process, so both tests may call this
// without registering a class name twice.
void RegisterOnce() {
  static const bool registered = [] {
    WNDCLASSEXW frame;
    frame.lpfnWndProc = DefWindowProcW;
    // A system colour index can stand in for a brush when one is added, which keeps index 0
    // distinct from a null brush.
    frame.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(COLOR_WINDOW + 1));
    frame.lpszClassName = u"CaptureTestFrame";
    RegisterClassExW(&frame);
    WNDCLASSEXW square;
    square.lpfnWndProc = SquareProc;
    square.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    square.lpszClassName = u"CaptureTestSquare";
    RegisterClassExW(&square);
    return true;
  }();
  (void)registered;
}

}  // namespace

TEST(WindowCapture, PaintsParentsThenChildrenAtTheirPlaces) {
  RegisterOnce();
  HWND frame = CreateWindowExW(0, u"CaptureTestFrame", u"", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr,
                               nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"CaptureTestSquare", u"", WS_CHILD | WS_VISIBLE, 20, 5, 10, 10, frame, nullptr,
                               nullptr, nullptr);
  // At (36, 26) in a 40 by 30 frame, only the top left 4 by 4 pixels of this child fit.
  HWND clipped = CreateWindowExW(0, u"CaptureTestSquare", u"", WS_CHILD | WS_VISIBLE, 36, 26, 10, 10, frame, nullptr,
                                 nullptr, nullptr);
  ASSERT_TRUE(child && clipped);
  HBITMAP picture = ombrix::gdi::CaptureWindow(frame);
  ASSERT_NE(picture, nullptr);
  BITMAP info;
  GetObjectW(picture, sizeof(info), &info);
  EXPECT_EQ(info.bmWidth, 40);
  EXPECT_EQ(info.bmHeight, 30);
  EXPECT_EQ(PixelOf(picture, 1, 1), GetSysColor(COLOR_WINDOW)) << "class brush given as colour + 1";
  EXPECT_EQ(PixelOf(picture, 20, 5), GetSysColor(COLOR_BTNFACE)) << "the child's own background";
  // The child's origin (20, 5) plus (3, 3) inside its square gives (23, 8).
  EXPECT_EQ(PixelOf(picture, 23, 8), RGB(0, 0, 255)) << "the child's painting at its offset";
  // Minus the child's origin this is (2, 2), the first blue pixel and still inside the frame.
  EXPECT_EQ(PixelOf(picture, 38, 28), RGB(0, 0, 255)) << "a child cut by its parent's edge";
  DeleteObject(picture);
  HBITMAP part = ombrix::gdi::CaptureWindow(child);
  // Captured by itself, the child has its own origin: (3, 3) here is (23, 8) in the frame's
  // picture.
  EXPECT_EQ(PixelOf(part, 3, 3), RGB(0, 0, 255));
  DeleteObject(part);
  EXPECT_TRUE(ombrix::gdi::SaveWindowAsPng(frame, Artifact("capture_frame.png")));
  DestroyWindow(frame);
  EXPECT_EQ(ombrix::gdi::CaptureWindow(frame), nullptr);
}

TEST(WindowCapture, AMessageBoxIsDrawnOnTheDialogFace) {
  // MessageBoxW blocks until the box is answered, so it needs a thread of its own.
  std::thread box([] { MessageBoxW(nullptr, u"Captured text", u"Capture test", MB_OK); });
  HWND found = nullptr;
  // Waits for the other thread to create the box, for about five seconds at most: 500 tries, 10 ms
  // apart.
  for (int i = 0; i < 500 && !found; ++i) {
    found = FindWindowW(WC_DIALOG, u"Capture test");
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(found, nullptr);
  HBITMAP picture = ombrix::gdi::CaptureWindow(found);
  EXPECT_EQ(PixelOf(picture, 2, 2), GetSysColor(COLOR_3DFACE));
  ombrix::gdi::SaveWindowAsPng(found, Artifact("capture_message_box.png"));
  DeleteObject(picture);
  // IDOK ends the box as its button would; without it the join below would wait forever.
  PostMessageW(found, WM_COMMAND, IDOK, 0);
  box.join();
}
