/*
 * Works out which number stands at which height, then draws the list. The wrapped case maps a
 * character position of the control to a line of the shadow, so it depends on both holding the
 * same text.
 */
#include "addon/panel/rich_edit_gutter.h"

#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

std::u16string LineNumberText(int number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

std::vector<GutterNumber> VisibleGutterNumbers(const CRichEditCtrl& control, const CRichEditCtrl& shadow, bool wordWrap,
                                               const RECT& client, const RECT& gutter) {
  std::vector<GutterNumber> numbers;
  const int lines = control.GetLineCount();
  int lastLogical = -1;
  for (int line = control.GetFirstVisibleLine(); line < lines; ++line) {
    const int start = control.LineIndex(line);
    const int top = control.PosFromChar(static_cast<UINT>(start)).y;
    // A line whose top is scrolled out of view gets no number, even if its lower part still shows.
    if (top < client.top) continue;
    // Tops grow from line to line, so the rest lie below the gutter too.
    if (top > gutter.bottom) break;
    if (!wordWrap) {
      numbers.push_back({top, line + 1});
      continue;
    }
    const int logical = static_cast<int>(shadow.LineFromChar(start));
    if (logical == lastLogical) continue;  // a continuation of a wrapped line
    numbers.push_back({top, logical + 1});
    lastLogical = logical;
  }
  return numbers;
}

void PaintGutter(HDC dc, const RECT& gutter, HFONT font, const std::vector<GutterNumber>& numbers) {
  const int saved = SaveDC(dc);
  HBRUSH brush = CreateSolidBrush(kGutterColour);
  HPEN pen = CreatePen(PS_SOLID, 1, kGutterColour);
  SelectObject(dc, brush);
  SelectObject(dc, pen);
  Rectangle(dc, gutter.left, gutter.top, gutter.right, gutter.bottom);
  if (font) SelectObject(dc, font);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, kGutterColour);
  for (const GutterNumber& number : numbers) {
    RECT box = gutter;
    // Each box runs from its line's top to the gutter's bottom; only the top differs between
    // numbers.
    box.top = number.top;
    const std::u16string text = LineNumberText(number.number);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_RIGHT | DT_NOPREFIX);
  }
  // Puts the previous pen, brush and font back; a pen or brush still selected into a DC must not
  // be deleted.
  RestoreDC(dc, saved);
  DeleteObject(pen);
  DeleteObject(brush);
}
