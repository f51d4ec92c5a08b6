// Resolution of logical fonts to real font files (fontconfig), their metrics and glyph
// advances (FreeType, 96 DPI, hinted to whole pixels) and the drawing of glyph runs (cairo).
// Faces are shared between fonts of the same family, size and style.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pixel_bitmap.h"

namespace ombrix::gdi {

class FontFace;

// The family that a face name of the add-on's world stands for.
std::string MapFamily(std::u16string_view faceName);

class FontInstance {
 public:
  explicit FontInstance(const LOGFONTW& logFont);
  ~FontInstance();

  const LOGFONTW& logFont() const { return m_logFont; }
  const TEXTMETRICW& metrics() const { return m_metrics; }
  const std::string& family() const { return m_family; }
  // The advance of each UTF-16 unit of text (the second unit of a pair advances 0).
  std::vector<int> advances(std::u16string_view text) const;
  int width(std::u16string_view text) const;
  // Draws text with its baseline origin at (x, baseline), clipped to clip (device pixels).
  void draw(PixelBitmap& target, const RECT& clip, int x, int baseline, std::u16string_view text,
            COLORREF color) const;

 private:
  LOGFONTW m_logFont;
  std::string m_family;
  std::shared_ptr<FontFace> m_face;
  TEXTMETRICW m_metrics;
};

}  // namespace ombrix::gdi
