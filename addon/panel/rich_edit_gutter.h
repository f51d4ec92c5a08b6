// The line-number gutter of CRichEditCtrlPellix: which numbers the visible lines get and how
// they are drawn. With word wrap on, a number belongs to a line of the unwrapped copy (the
// shadow) and is shown beside the first visual line of that line only.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/rich_edit_ctrl.h"

constexpr COLORREF kGutterColour = 0xFFD9C3;
// Between the gutter and the text.
constexpr int kGutterGap = 10;

struct GutterNumber {
  int top = 0;  // client y of the visual line
  int number = 0;
  bool operator==(const GutterNumber&) const = default;
};

// The text of a line number.
std::u16string LineNumberText(int number);

// The numbers of the visual lines of `control` from its first visible line on, whose tops lie
// between client.top and gutter.bottom.
std::vector<GutterNumber> VisibleGutterNumbers(const CRichEditCtrl& control, const CRichEditCtrl& shadow, bool wordWrap,
                                               const RECT& client, const RECT& gutter);

// Fills and frames the gutter, then draws each number right-aligned at its top in black.
void PaintGutter(HDC dc, const RECT& gutter, HFONT font, const std::vector<GutterNumber>& numbers);
