/*
 * Holds one fixed picture of a window as a bitmap for pixel queries, and retakes it until a
 * condition holds or time runs out.
 */
#include "tests/host/render/view_picture.h"

#include <chrono>
#include <thread>

#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "tests/support/picture_data.h"

namespace ombrix::test {

ViewPicture::ViewPicture(HWND view) : m_bitmap(gdi::CaptureWindow(view)) {}
ViewPicture::~ViewPicture() { DeleteObject(m_bitmap); }

COLORREF ViewPicture::at(int x, int y) const { return BitmapPixel(m_bitmap, x, y); }

bool ViewPicture::HasInk(int left, int top, int right, int bottom) const {
  // The right and bottom edges are exclusive. Dark means a channel sum below 200: grey 66 (198)
  // counts, grey 67 (201) does not.
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (GetRValue(at(x, y)) + GetGValue(at(x, y)) + GetBValue(at(x, y)) < 200) return true;
  return false;
}

std::unique_ptr<ViewPicture> PictureOnceShown(HWND view, const std::function<bool(const ViewPicture&)>& shown) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  auto picture = std::make_unique<ViewPicture>(view);
  // A picture never changes once taken, so each turn needs a new one. After the deadline the
  // caller gets one that may not satisfy the condition.
  while (!shown(*picture) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    picture = std::make_unique<ViewPicture>(view);
  }
  return picture;
}

}  // namespace ombrix::test
