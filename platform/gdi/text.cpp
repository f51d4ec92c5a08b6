/*
 * Lays out text and draws it on a device context. DrawTextW turns its string into lines in stages
 * (split, strip prefixes, expand tabs, wrap, shorten) and then either measures them or places each
 * one. ExtTextOutW finds its starting point from the text alignment, and TextOutW forwards to it.
 * Both ways of drawing end in DrawLine, which fills the background, draws the characters and adds
 * the underline.
 */
#include "platform/gdi/text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_state.h"

using namespace ombrix::gdi;

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
  RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  // Rectangles that do not meet collapse to an empty one: spans 0 to 10 and 20 to 30 give left 20
  // and right 10, so right becomes 20.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// One line of text at (x, top) in logical coordinates, limited to clip (logical), with the
// context's colours; the character at underlined (if any) gets the prefix underline.
void DrawLine(Canvas& canvas, const FontInstance& font, int x, int top, std::u16string_view text, const RECT& clip,
              int underlined = -1) {
  DeviceContext& dc = canvas.dc();
  const auto& a = dc.attributes;
  const TEXTMETRICW& tm = font.metrics();
  const int width = font.width(text);
  RECT device = canvas.toDevice(clip);
  // The background goes first, or it would cover the characters.
  if (a.bkMode == OPAQUE) {
    RECT box = canvas.toDevice(Intersect({x, top, x + width, top + tm.tmHeight}, clip));
    canvas.fill(box, PixelFor(dc, a.bkColor));
  }
  font.draw(canvas.bitmap(), device, x + a.viewport.x, top + tm.tmAscent + a.viewport.y, text, a.textColor);
  if (underlined >= 0 && underlined < static_cast<int>(text.size())) {
    auto advances = font.advances(text);
    int start = x;
    // The underline starts after the characters before it: with advances 7, 6, 8 and underlined 2
    // it starts at x + 13 and is 8 wide.
    for (int i = 0; i < underlined; ++i) start += advances[i];
    RECT line = canvas.toDevice(Intersect({start, top + tm.tmAscent + 1, start + advances[underlined], top + tm.tmAscent + 2}, clip));
    canvas.fill(line, PixelFor(dc, a.textColor));
  }
}

// A line with its prefixes already handled; underlined is an index into text, or -1 for none.
struct Line {
  std::u16string text;
  int underlined = -1;
};

// Drops a prefix & and keeps the character after it: "&File" becomes "File" with underlined 0, and
// "A&&B" becomes "A&B" with no underline. Only the first marked character is recorded; hide
// removes the marks and records none.
Line StripPrefixes(std::u16string_view text, bool hide) {
  Line line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&' && !hide && line.underlined < 0) line.underlined = static_cast<int>(line.text.size());
    } else if (text[i] == u'&') {
      // An & at the very end marks nothing and is dropped.
      continue;
    }
    line.text += text[i];
  }
  return line;
}

std::u16string ExpandTabs(std::u16string_view text, const FontInstance& font) {
  std::u16string out;
  // Tab stops lie eight average characters apart; the minimum of 1 keeps the division below from
  // dividing by zero.
  const int stop = std::max<LONG>(1, font.metrics().tmAveCharWidth) * 8;
  for (char16_t c : text) {
    if (c != u'\t') {
      out += c;
      continue;
    }
    int width = font.width(out);
    // The next stop lies strictly beyond the text so far: with stops every 48, text 50 wide goes
    // on to 96. Only whole spaces that fit are added, so with spaces 5 wide it ends at 95.
    int next = (width / stop + 1) * stop;
    const int space = std::max(1, font.width(u" "));
    while (font.width(out) + space <= next) out += u' ';
  }
  return out;
}

// Takes CR, LF or the pair CR LF as one break. There is at least one line in the result, and a
// break at the end leaves an empty last line.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Breaks a line at blanks so that each piece fits width; a word wider than width stays whole.
std::vector<std::u16string> WrapLine(const std::u16string& line, const FontInstance& font, int width) {
  std::vector<std::u16string> pieces;
  std::u16string current;
  std::size_t i = 0;
  while (i < line.size()) {
    // A word is taken together with the blanks after it, so joining words again keeps their
    // spacing.
    std::size_t end = i;
    while (end < line.size() && line[end] != u' ') ++end;
    while (end < line.size() && line[end] == u' ') ++end;
    std::u16string word = line.substr(i, end - i);
    std::u16string candidate = current + word;
    // Trailing blanks do not count against the width. For a candidate of blanks alone the search
    // gives npos, and npos + 1 wraps to 0, an empty string.
    std::u16string trimmed = candidate.substr(0, candidate.find_last_not_of(u' ') + 1);
    if (!current.empty() && font.width(trimmed) > width) {
      pieces.push_back(current.substr(0, current.find_last_not_of(u' ') + 1));
      current = word;
    } else {
      current = candidate;
    }
    i = end;
  }
  // An empty line still yields one empty piece, so blank lines keep their height.
  pieces.push_back(current.substr(0, current.find_last_not_of(u' ') == std::u16string::npos ? 0 : current.find_last_not_of(u' ') + 1));
  return pieces;
}

// Cuts characters off the end until the rest and the dots fit; if even the dots are too wide, they
// are returned alone.
std::u16string WithEllipsis(const std::u16string& text, const FontInstance& font, int width) {
  if (font.width(text) <= width) return text;
  std::u16string cut = text;
  while (!cut.empty() && font.width(cut + u"...") > width) cut.pop_back();
  return cut + u"...";
}

}  // namespace

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx) {
  auto context = FindDc(dc);
  // Null text is accepted with count 0, so a call can fill the rectangle without drawing text.
  if (!context || !context->attributes.font.object || (count > 0 && !text)) return FALSE;
  const FontInstance& font = *context->attributes.font.object->font;
  auto& a = context->attributes;
  std::u16string_view view(text ? text : u"", count);
  std::vector<int> advances = font.advances(view);
  // The caller's advances replace the font's before the width is summed, so alignment follows them
  // too.
  if (dx)
    for (UINT i = 0; i < count; ++i) advances[i] = dx[i];
  int width = 0;
  for (int advance : advances) width += advance;
  if (a.textAlign & TA_UPDATECP) {
    x = a.position.x;
    y = a.position.y;
  }
  const TEXTMETRICW& tm = font.metrics();
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so the wider masks
  // are compared whole and first. With x 100 and width 40, centred text starts at 80 and
  // right-aligned text at 60.
  int left = (a.textAlign & TA_CENTER) == TA_CENTER ? x - width / 2 : (a.textAlign & TA_RIGHT) ? x - width : x;
  int top = (a.textAlign & TA_BASELINE) == TA_BASELINE ? y - tm.tmAscent : (a.textAlign & TA_BOTTOM) ? y - tm.tmHeight : y;
  if (a.textAlign & TA_UPDATECP) a.position.x = (a.textAlign & TA_RIGHT) && (a.textAlign & TA_CENTER) != TA_CENTER ? left : left + width;
  Canvas canvas(*context);
  const RECT everything = {-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};
  if (rect && (options & ETO_OPAQUE)) canvas.fill(canvas.toDevice(*rect), PixelFor(*context, a.bkColor));
  const RECT clip = rect && (options & ETO_CLIPPED) ? *rect : everything;
  if (!dx) {
    DrawLine(canvas, font, left, top, view, clip);
    return TRUE;
  }
  int pen = left;
  for (UINT i = 0; i < count; ++i) {
    DrawLine(canvas, font, pen, top, view.substr(i, 1), clip);
    pen += advances[i];
  }
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // Must come before the cast, which would turn -1 into 4294967295.
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  auto context = FindDc(dc);
  if (!context || !rect || !context->attributes.font.object) return 0;
  const FontInstance& font = *context->attributes.font.object->font;
  // Null text counts as empty, whatever count says, so the negative-count path never reads it.
  if (!text) count = 0;
  std::u16string_view source = count < 0 ? std::u16string_view(text) : std::u16string_view(text ? text : u"", count);
  const TEXTMETRICW& tm = font.metrics();
  const int lineHeight = tm.tmHeight;
  const int width = rect->right - rect->left;

  std::vector<Line> lines;
  std::vector<std::u16string> raw;
  if (format & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : source)
      if (c != u'\r' && c != u'\n') one += c;
    raw.push_back(one);
  } else {
    raw = SplitLines(source);
  }
  for (auto& piece : raw) {
    Line line = format & DT_NOPREFIX ? Line{piece, -1} : StripPrefixes(piece, (format & DT_HIDEPREFIX) != 0);
    if (format & DT_EXPANDTABS) line.text = ExpandTabs(line.text, font);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      bool first = true;
      for (auto& wrapped : WrapLine(line.text, font, width)) {
        // The index counts from the start of the unwrapped line, so it can only hold for the first
        // piece.
        lines.push_back({wrapped, first ? line.underlined : -1});
        first = false;
      }
    } else {
      lines.push_back(line);
    }
  }
  if (format & DT_END_ELLIPSIS)
    for (auto& line : lines) line.text = WithEllipsis(line.text, font, width);

  const int total = lineHeight * static_cast<int>(lines.size());
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    // With a rectangle from 10 to 50 and a line height of 16, top is 10 + (40 - 16) / 2 = 22.
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) top = rect->bottom - lineHeight;
  }
  // Measuring ends before a Canvas is made; the left and top of rect stay as they were.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (auto& line : lines) widest = std::max(widest, font.width(line.text));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  Canvas canvas(*context);
  const RECT everything = {-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF};
  const RECT clip = format & DT_NOCLIP ? everything : *rect;
  int y = top;
  for (auto& line : lines) {
    const int lineWidth = font.width(line.text);
    int x = format & DT_CENTER ? rect->left + (width - lineWidth) / 2 : format & DT_RIGHT ? rect->right - lineWidth : rect->left;
    DrawLine(canvas, font, x, y, line.text, clip, line.underlined);
    y += lineHeight;
  }
  // A line moved down by alignment reports the distance from the rectangle's top to the text's
  // bottom: 22 - 10 + 16 = 28 in the case above.
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top + lineHeight : total;
}
