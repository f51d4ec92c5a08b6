// The document view as the user sees it: a picture of it, read one pixel at a time, and a
// wait for the first picture that shows what a test expects.
#pragma once

#include <functional>
#include <memory>

#include "platform/base/types.h"

namespace ombrix::test {

class ViewPicture {
 public:
  explicit ViewPicture(HWND view);
  ~ViewPicture();
  ViewPicture(const ViewPicture&) = delete;
  ViewPicture& operator=(const ViewPicture&) = delete;
  COLORREF at(int x, int y) const;
  // Whether a pixel of the rectangle is dark (text drawn there).
  bool HasInk(int left, int top, int right, int bottom) const;

 private:
  HBITMAP m_bitmap;
};

// The first picture of the view for which `shown` holds, within 30 seconds (else the last).
std::unique_ptr<ViewPicture> PictureOnceShown(HWND view, const std::function<bool(const ViewPicture&)>& shown);

}  // namespace ombrix::test
