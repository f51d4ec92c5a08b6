/*
 * Answers queries for system colours from one fixed table. GetSysColor reads the table directly,
 * and GetSysColorBrush hands out solid brushes built from the same entries, so a colour and its
 * brush agree.
 */
#include "platform/gdi/system_colors.h"

#include <array>

#include "platform/gdi/gdi_state.h"

namespace {

// COLOR_MENUBAR is the highest index served, hence the one added for index 0.
constexpr int kColorCount = COLOR_MENUBAR + 1;

// The classic scheme: grey 3D faces, navy selection, white windows.
constexpr std::array<COLORREF, kColorCount> kScheme = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200),
};

}  // namespace

// An index out of range gives 0, which is also the value of black.
DWORD GetSysColor(int index) { return index >= 0 && index < kColorCount ? kScheme[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
  // Built once, on the first call, so repeated calls for an index return the same handle.
  static const std::array<HBRUSH, kColorCount> brushes = [] {
    std::array<HBRUSH, kColorCount> handles{};
    for (int i = 0; i < kColorCount; ++i) {
      auto object = std::make_shared<ombrix::gdi::GdiObject>();
      object->type = OBJ_BRUSH;
      object->stock = true;
      object->brush = {BS_SOLID, kScheme[i], 0};
      handles[i] = reinterpret_cast<HBRUSH>(ombrix::gdi::AddObject(object));
    }
    return handles;
  }();
  return index >= 0 && index < kColorCount ? brushes[index] : nullptr;
}
