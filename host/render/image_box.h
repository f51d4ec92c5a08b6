// The box of an img element. A picture that is still loading, or could not be loaded or
// decoded, is drawn as browsers draw it: nothing when the page gave it no size; else a thin
// frame in the size given with the alt text inside, cut at the frame.
//
// Thread: the window's thread.
#pragma once

#include <litehtml/litehtml.h>
#include <litehtml/el_image.h>

#include <functional>

namespace ombrix::host::render {

class ImageBox final : public litehtml::el_image {
 public:
  // `broken` tells whether the picture at src (as written in the page) is not there (yet).
  ImageBox(const std::shared_ptr<litehtml::document>& document, std::function<bool(const char* src)> broken);

  void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override;

 private:
  void DrawBroken(litehtml::uint_ptr hdc, const litehtml::position& box);

  std::function<bool(const char*)> m_broken;
};

}  // namespace ombrix::host::render
