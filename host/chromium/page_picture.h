// The picture of a page that chromium drew, for the window's document view: made from the
// PNG bytes the protocol gives (base64 in its messages), kept as a bitmap and painted at the
// view's top left corner.
//
// Owns: the bitmap. Thread: the window's thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace ombrix::host::chromium {

class PagePicture {
 public:
  PagePicture() = default;
  ~PagePicture();
  PagePicture(const PagePicture&) = delete;
  PagePicture& operator=(const PagePicture&) = delete;

  // False (the picture unchanged) when the text is not a base64 PNG image.
  bool SetFromBase64Png(std::string_view base64);
  bool empty() const { return m_bitmap == nullptr; }
  int width() const { return m_width; }
  int height() const { return m_height; }
  void Paint(HDC dc) const;

 private:
  HBITMAP m_bitmap = nullptr;
  int m_width = 0;
  int m_height = 0;
};

// The bytes of a base64 text; nothing for a text that is not base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace ombrix::host::chromium
