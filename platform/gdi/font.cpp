/*
 * Turns logical font descriptions into GDI font objects and answers questions about the font
 * selected in a device context. Creation wraps a FontInstance in a GdiObject and registers it with
 * AddObject; the queries start from SelectedFont and report FALSE or 0 when it finds nothing.
 * Widths come from the advances the FontInstance computes.
 */
#include "platform/gdi/font.h"

#include <string_view>

#include "platform/gdi/gdi_state.h"

using namespace ombrix::gdi;

namespace {

// The shared pointer keeps the font alive for the whole query, independent of the object it came
// from.
std::shared_ptr<const FontInstance> SelectedFont(HDC dc) {
  auto context = FindDc(dc);
  if (!context || !context->attributes.font.object) return nullptr;
  return context->attributes.font.object->font;
}

std::u16string_view View(LPCWSTR text, int count) {
  if (!text || count <= 0) return {};
  return {text, static_cast<std::size_t>(count)};
}

}  // namespace

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName) {
  LOGFONTW font;
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
  font.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
  font.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
  font.lfCharSet = static_cast<BYTE>(charSet);
  font.lfOutPrecision = static_cast<BYTE>(outPrecision);
  font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  font.lfQuality = static_cast<BYTE>(quality);
  font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Stops after 31 characters, so the last element keeps the zero it was initialised with and
  // longer names are cut.
  for (int i = 0; faceName && faceName[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = faceName[i];
  return CreateFontIndirectW(&font);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_FONT;
  object->font = std::make_shared<FontInstance>(*font);
  return reinterpret_cast<HFONT>(AddObject(object));
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  auto font = SelectedFont(dc);
  if (!font || !metrics) return FALSE;
  *metrics = font->metrics();
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  auto font = SelectedFont(dc);
  if (!font || !size || count < 0 || (count > 0 && !text)) return FALSE;
  *size = {font->width(View(text, count)), font->metrics().tmHeight};
  return TRUE;
}

// Advances 7, 7, 7 with maxExtent 15 give extents 7, 14, 21 and fit 2, while size still reports
// the full width of 21. The second half of a surrogate pair has advance 0, so both halves fit or
// fail together.
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* extents, SIZE* size) {
  auto font = SelectedFont(dc);
  if (!font || count < 0 || (count > 0 && !text)) return FALSE;
  auto advances = font->advances(View(text, count));
  int total = 0;
  int fitted = 0;
  for (int i = 0; i < count; ++i) {
    total += advances[i];
    if (extents) extents[i] = total;
    if (total <= maxExtent) fitted = i + 1;
  }
  if (fit) *fit = fitted;
  if (size) *size = {total, font->metrics().tmHeight};
  return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  auto font = SelectedFont(dc);
  if (!font) return 0;
  const LOGFONTW& log = font->logFont();
  int length = 0;
  while (length < LF_FACESIZE && log.lfFaceName[length]) ++length;
  // A null buffer asks for the size with terminator, but a copy returns the length without it:
  // "Arial" gives 6, then 5.
  if (!face) return length + 1;
  if (count <= 0) return 0;
  int copied = std::min(length, count - 1);
  for (int i = 0; i < copied; ++i) face[i] = log.lfFaceName[i];
  face[copied] = 0;
  return copied;
}
