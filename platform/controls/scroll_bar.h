// A scroll bar as a control draws it inside its own client area (WS_VSCROLL, WS_HSCROLL): two
// arrow buttons, the track and a thumb whose size shows the visible part of the range. The
// control owns the position; this answers the parts, draws them and says which part a point
// hits. The horizontal bar is the vertical one turned: its "up" arrow is the left one.
#pragma once

#include "platform/base/types.h"

// WM_VSCROLL and EM_SCROLL requests, in the low word of wParam.
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_ENDSCROLL = 8;

namespace ombrix::controls {

// In lines (or any unit): `total` of them, `page` visible at once, the first shown at `position`.
struct ScrollRange {
  int total = 0;
  int page = 0;
  int position = 0;
  int Last() const { return total > page ? total - page : 0; }
  bool Scrollable() const { return total > page; }
};

struct ScrollBarParts {
  RECT upArrow, downArrow, track, thumb;  // thumb is empty while nothing can scroll
};

enum class ScrollBarHit { kNone, kUpArrow, kPageUp, kThumb, kPageDown, kDownArrow };

// `bar` is the strip along the control's right edge, SM_CXVSCROLL wide.
ScrollBarParts VerticalScrollBarParts(const RECT& bar, const ScrollRange& range);
void DrawVerticalScrollBar(HDC dc, const RECT& bar, const ScrollRange& range);
ScrollBarHit HitVerticalScrollBar(const ScrollBarParts& parts, POINT point);
// The position that puts the thumb's top edge at `thumbTop` (a drag), within the range.
int PositionForThumbTop(const ScrollBarParts& parts, const ScrollRange& range, int thumbTop);

// `bar` is the strip along the control's bottom edge, SM_CYHSCROLL high.
ScrollBarParts HorizontalScrollBarParts(const RECT& bar, const ScrollRange& range);
void DrawHorizontalScrollBar(HDC dc, const RECT& bar, const ScrollRange& range);
ScrollBarHit HitHorizontalScrollBar(const ScrollBarParts& parts, POINT point);
int PositionForThumbLeft(const ScrollBarParts& parts, const ScrollRange& range, int thumbLeft);

}  // namespace ombrix::controls

// Owns: nothing; the control keeps the range.
// Thread: the control's thread.
// Not implemented: separate scroll-bar windows, arrows repeating while held, themes.
