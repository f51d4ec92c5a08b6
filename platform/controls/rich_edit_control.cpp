// The rich edit window procedure: content, selection, formats, layout, scrolling, painting.
#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/text_conversion.h"
#include "platform/com/com_ptr.h"
#include "platform/controls/control_drawing.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/rich_edit_embedding.h"
#include "platform/controls/rich_edit_layout.h"
#include "platform/controls/rich_edit_ole.h"
#include "platform/controls/rich_edit_rtf.h"
#include "platform/controls/rich_edit_urls.h"
#include "platform/controls/text_words.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/text.h"
#include "platform/user/clipboard.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/paint.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "platform/user/window_position.h"

namespace {

using namespace ombrix::controls::rich;

// Counted in UTF-16 units of the document, where a paragraph mark is one unit. It holds until
// EM_LIMITTEXT or EM_EXLIMITTEXT arrives; SetLimit then has its own fallback of 65536.
constexpr std::size_t kDefaultLimit = 32767;
constexpr int kTabStop = 48;  // half an inch at 96 DPI

// The base font and its bold, italic and underlined variants, indexed by those three bits.
class FontSet {
 public:
  FontSet() = default;
  ~FontSet() { Clear(); }
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The variants are derived from the old base font, so they are deleted here and built again on
  // demand. The base font itself stays the caller's: Clear touches the variants only.
  void SetBase(HFONT base) {
    Clear();
    m_base = base;
  }
  HFONT base() const { return ombrix::controls::ControlFont(m_base); }
  // Variants are created at first use and kept until the base changes, so callers must not delete
  // what they get. Bold counts 1, italic 2 and underline 4, so bold underlined text uses slot 5. A
  // link shares the underline bit. Slot 0 stays empty because plain text uses the base font
  // directly.
  HFONT For(const CharFormat& format) {
    const std::size_t index = (format.bold ? 1 : 0) | (format.italic ? 2 : 0) | ((format.underline || format.link) ? 4 : 0);
    if (index == 0) return base();
    if (!m_variants[index]) {
      LOGFONTW font{};
      GetObjectW(base(), sizeof(font), &font);
      if (format.bold) font.lfWeight = FW_BOLD;
      if (format.italic) font.lfItalic = 1;
      if (format.underline || format.link) font.lfUnderline = 1;
      m_variants[index] = CreateFontIndirectW(&font);
    }
    // If the variant could not be created, the text is measured and drawn in the base font, and
    // the next call tries again.
    return m_variants[index] ? m_variants[index] : base();
  }

 private:
  void Clear() {
    for (HFONT& font : m_variants) {
      if (font) DeleteObject(font);
      font = nullptr;
    }
  }
  HFONT m_base = nullptr;
  std::array<HFONT, 8> m_variants{};
};

// The height of a line of text in the base font and the part of it below the baseline.
struct TextLine {
  // In pixels, kept at 1 or more by BaseLine, so that a line without objects never has zero
  // height.
  int height;
  int descent;
};

// Everything one control remembers between messages. The document holds text and formats, and the
// layout holds line starts and tops derived from it. A change to text, fonts, formats or wrap
// width therefore has to reach the layout before anything is painted or hit-tested. The window
// owns the state from WM_NCCREATE to WM_NCDESTROY.
struct RichEditState {
  // Measuring uses its own memory DC, so layout can run at any message and not just while
  // painting. Each use selects the old font back, which leaves no variant of the font set selected
  // when the fonts are deleted.
  explicit RichEditState(bool ansiText) : ansi(ansiText), measureDc(CreateCompatibleDC(nullptr)) {}
  ~RichEditState() { DeleteDC(measureDc); }
  RichEditState(const RichEditState&) = delete;
  RichEditState& operator=(const RichEditState&) = delete;

  // Makes GetSelText write code page bytes instead of UTF-16.
  bool ansi;
  HDC measureDc;
  Document document;
  Layout layout;
  CharFormat insertion;  // the format of text typed or inserted as plain text
  // Positions in the document, from 0 to its size. The anchor is the end that stays put while the
  // caret moves, so it may be the larger of the two; Selection puts them in order.
  std::size_t anchor = 0, caret = 0;
  // The line shown at the top of the formatting rectangle. It must stay below the line count, so
  // code that can reduce the number of lines clamps it afterwards.
  std::size_t firstLine = 0;
  // Pixels by which the content is shifted left; never negative.
  int xScroll = 0;
  FontSet fonts;
  // The handle exactly as WM_SETFONT passed it, for WM_GETFONT to return; drawing goes through the
  // font set.
  HFONT font = nullptr;
  bool customRect = false;
  // Meaningful only while customRect is set; otherwise FormatRect works out the rectangle from the
  // client area each time.
  RECT formatRect{};
  bool wrapAtWindow = true;
  bool systemBackground = true;
  COLORREF background = 0;
  std::size_t limit = kDefaultLimit;
  // The ECO_ bits. The read-only bit is also copied to the window style by SetOptions, and the
  // style is what Typed looks at.
  LPARAM options = 0;
  bool autoUrl = false;
  bool dragging = false;
  std::optional<TextLine> baseLine;  // of the base font, measured when first needed
  ombrix::com::ComPtr<IRichEditOle> ole;  // made when first asked for
};

// The pointer lives in the first extra window slot, so this may only be used on windows of the two
// classes registered below. It gives null before WM_NCCREATE and after WM_NCDESTROY.
RichEditState* State(HWND hwnd) { return reinterpret_cast<RichEditState*>(GetWindowLongPtrW(hwnd, 0)); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

RECT DefaultRect(HWND hwnd) {
  RECT rect;
  GetClientRect(hwnd, &rect);
  // A one pixel margin on the left; the minimum keeps a client area of zero width from getting a
  // left edge beyond its right one.
  rect.left = std::min(rect.left + 1, rect.right);
  return rect;
}

RECT FormatRect(HWND hwnd, const RichEditState& state) { return state.customRect ? state.formatRect : DefaultRect(hwnd); }

// Measured once and kept until SetFont resets it, since layout asks for it for each line.
TextLine BaseLine(RichEditState& state) {
  if (!state.baseLine) {
    HGDIOBJ old = SelectObject(state.measureDc, state.fonts.base());
    TEXTMETRICW metrics;
    GetTextMetricsW(state.measureDc, &metrics);
    SelectObject(state.measureDc, old);
    state.baseLine = TextLine{std::max<int>(1, metrics.tmHeight), std::max<int>(0, metrics.tmDescent)};
  }
  return *state.baseLine;
}

// Objects stand on the baseline: a line is as tall as its tallest object above the
// baseline, and at least as tall as its text.
int LineHeightOf(RichEditState& state, std::size_t from, std::size_t to) {
  const TextLine text = BaseLine(state);
  int ascent = text.height - text.descent;
  const auto& runs = state.document.runs();
  // The run containing the start of the line may have begun on an earlier line, so the loop body
  // also checks that an object's run starts inside the range.
  for (std::size_t run = state.document.RunIndexAt(from); run < runs.size() && runs[run].start < to; ++run)
    if (runs[run].object && runs[run].start >= from) ascent = std::max<int>(ascent, runs[run].object->size().cy);
  return ascent + text.descent;
}

// Advances of [from, to) from the text's runs, fonts and objects; a tab reaches the next tab stop.
void MeasureRange(RichEditState& state, std::size_t from, std::size_t to, std::vector<int>& widths) {
  const Document& document = state.document;
  const std::u16string& text = document.text();
  widths.assign(to - from, 0);
  std::vector<int> extents;
  int x = 0;
  std::size_t at = from;
  std::size_t run = document.RunIndexAt(from);
  while (at < to) {
    const auto& runs = document.runs();
    // The last run has no successor to mark its end, so it reaches to the end of the range.
    const std::size_t runEnd = run + 1 < runs.size() ? std::min(to, runs[run + 1].start) : to;
    if (!runs.empty() && runs[run].object) {
      // The whole width of an object goes on the first unit of its run, and any further unit keeps
      // the zero it was assigned.
      widths[at - from] = std::max<int>(0, runs[run].object->size().cx);
      x += widths[at - from];
      at = runEnd;
      ++run;
      continue;
    }
    std::size_t pieceEnd = at;
    while (pieceEnd < runEnd && text[pieceEnd] != u'\t') ++pieceEnd;
    if (pieceEnd > at) {
      // A document without runs is measured in the insertion format, the same choice PaintLine
      // makes, so widths and drawing agree.
      HGDIOBJ old = SelectObject(state.measureDc, state.fonts.For(runs.empty() ? state.insertion : runs[run].format));
      const int count = static_cast<int>(pieceEnd - at);
      extents.assign(static_cast<std::size_t>(count), 0);
      SIZE size{};
      int fit = 0;
      GetTextExtentExPointW(state.measureDc, text.data() + at, count, INT_MAX, &fit, extents.data(), &size);
      SelectObject(state.measureDc, old);
      // GDI reports running totals from the start of the piece, so each advance is the difference
      // from the one before: totals 7, 15, 20 become widths 7, 8, 5.
      for (int i = 0; i < count; ++i) widths[at - from + static_cast<std::size_t>(i)] = extents[static_cast<std::size_t>(i)] - (i ? extents[static_cast<std::size_t>(i) - 1] : 0);
      x += extents.back();
      at = pieceEnd;
    }
    if (at < runEnd && text[at] == u'\t') {
      // A tab always advances by at least one pixel. At x = 50 it is 48 - 2 = 46 wide and ends at
      // 96; exactly on a stop, at x = 48, it is a full 48 wide.
      widths[at - from] = kTabStop - x % kTabStop;
      x += widths[at - from];
      ++at;
    }
    if (at >= runEnd) ++run;
  }
}

// Lets the layout ask for widths and heights without knowing about fonts or device contexts. It
// only refers to the state, so it is made on the stack for a single layout call.
class ControlMetrics final : public Metrics {
 public:
  explicit ControlMetrics(RichEditState& state) : m_state(state) {}
  void Widths(std::size_t from, std::size_t to, std::vector<int>& widths) override { MeasureRange(m_state, from, to, widths); }
  int LineHeight(std::size_t from, std::size_t to) override { return LineHeightOf(m_state, from, to); }

 private:
  RichEditState& m_state;
};

// Zero tells the layout not to wrap. A wrapping control therefore reports at least 1, or a window
// shrunk to nothing would be taken for one that does not wrap.
int WrapWidth(HWND hwnd, const RichEditState& state) {
  if (!(Style(hwnd) & ES_MULTILINE) || !state.wrapAtWindow) return 0;
  const RECT rect = FormatRect(hwnd, state);
  return std::max<int>(1, rect.right - rect.left);
}

// Rebuilds all lines, as needed when fonts, formats or the wrap width change. Edits of the text
// use the narrower update in Replace.
void Relayout(HWND hwnd, RichEditState& state) {
  ControlMetrics metrics(state);
  state.layout.Reset(state.document, WrapWidth(hwnd, state), metrics);
  // Fewer lines may remain than before, so the top line is pulled back to the last one. This
  // relies on the layout having at least one line even for empty text.
  state.firstLine = std::min(state.firstLine, state.layout.lineCount() - 1);
}

// The visible text of a line, without its closing paragraph mark or line break.
std::size_t VisibleEnd(const RichEditState& state, std::size_t line) {
  std::size_t end = state.layout.lineEnd(state.document, line);
  const std::u16string& text = state.document.text();
  // At most one unit is dropped, and only if the line has one. A line holding nothing but its mark
  // thus ends where it starts.
  if (end > state.layout.lineStart(line) && (text[end - 1] == u'\r' || text[end - 1] == u'\v')) --end;
  return end;
}

// The first line whose top is at or below y.
std::size_t FirstLineFrom(const Layout& layout, int y) {
  const std::size_t line = layout.lineAt(y);
  return layout.lineTop(line) < y ? line + 1 : line;
}

// Scrolls so that the caret's line is in view: at the top when it is above, else with its
// bottom inside the formatting rectangle (or at the top when the line is taller than that).
void ScrollToCaret(HWND hwnd, RichEditState& state) {
  const std::size_t line = state.layout.lineOf(state.caret);
  const RECT rect = FormatRect(hwnd, state);
  // The top of the following line serves as the bottom of this one, so the layout is also asked
  // for the top just past its last line.
  const int bottom = state.layout.lineTop(line + 1);
  if (line < state.firstLine) state.firstLine = line;
  else if (bottom - state.layout.lineTop(state.firstLine) > rect.bottom - rect.top)
    state.firstLine = std::min(line, FirstLineFrom(state.layout, bottom - static_cast<int>(rect.bottom - rect.top)));
}

// Positions past the end are pulled back to it. The view does not scroll; that is left to
// EM_SCROLLCARET and to Replace.
void Select(HWND hwnd, RichEditState& state, std::size_t anchor, std::size_t caret) {
  state.anchor = std::min(anchor, state.document.size());
  state.caret = std::min(caret, state.document.size());
  InvalidateRect(hwnd, nullptr, TRUE);
}

std::pair<std::size_t, std::size_t> Selection(const RichEditState& state) {
  return {std::min(state.anchor, state.caret), std::max(state.anchor, state.caret)};
}

RichText Parse(std::u16string_view text, const CharFormat& format) {
  return IsRichText(text) ? ReadRtf(text, format) : PlainText(text, format);
}

// The path by which text changes: typing, EM_REPLACESEL, WM_SETTEXT and inserted objects all end
// here. It expects from <= to <= the document size, cuts the new content to the limit, updates
// document, layout and caret in that order, and asks for a repaint.
void Replace(HWND hwnd, RichEditState& state, std::size_t from, std::size_t to, RichText inserted) {
  const std::size_t kept = state.document.size() - (to - from);
  // The inner minimum prevents unsigned wraparound when the limit was lowered below the text
  // already there; room is then 0. With a limit of 10, 8 units present and 3 replaced, 5 are kept
  // and 5 may be inserted.
  const std::size_t room = state.limit - std::min(state.limit, kept);
  if (inserted.text.size() > room) {
    inserted.text.resize(room);
    // Runs that start at or past the cut would describe text that is gone, so they go with it.
    std::erase_if(inserted.runs, [&](const Run& run) { return run.start >= room; });
  }
  state.document.Replace(from, to, inserted);
  ControlMetrics metrics(state);
  // The layout reads the changed document, so it must follow the replacement. It gets the removed
  // length and the inserted length after the cut.
  state.layout.Replaced(state.document, from, to - from, inserted.text.size(), metrics);
  state.anchor = state.caret = from + inserted.text.size();
  if (Style(hwnd) & ES_AUTOVSCROLL) ScrollToCaret(hwnd, state);
  // Needed even without ES_AUTOVSCROLL, because deleting text can leave the old top line beyond
  // the end.
  state.firstLine = std::min(state.firstLine, state.layout.lineCount() - 1);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The format of plain text inserted at position.
CharFormat InsertedFormat(const RichEditState& state, std::size_t position) {
  return position < state.document.size() || position == 0 ? state.insertion : state.document.FormatAt(position - 1);
}

LRESULT GetOleInterface(HWND hwnd, RichEditState& state, IRichEditOle** ole) {
  if (!ole) return FALSE;
  *ole = nullptr;
  // The interface object is created on the first request and kept in the state, so later requests
  // get the same one until the window is destroyed.
  if (!state.ole && FAILED(CreateRichEditOle(hwnd, state.ole.ReleaseAndGetAddressOf()))) return FALSE;
  state.ole.CopyTo(ole);
  return TRUE;
}

void SetText(HWND hwnd, RichEditState& state, std::u16string_view text) {
  state.firstLine = 0;
  state.xScroll = 0;
  Replace(hwnd, state, 0, state.document.size(), Parse(text, state.insertion));
  state.anchor = state.caret = 0;
}

// Gives the top left corner of a character in client coordinates. Both scroll offsets are
// included, so the result can lie outside the window, with a negative y for lines above the first
// visible one.
POINT PositionOf(HWND hwnd, RichEditState& state, std::size_t position) {
  position = std::min(position, state.document.size());
  const std::size_t line = state.layout.lineOf(position);
  const RECT rect = FormatRect(hwnd, state);
  std::vector<int> widths;
  const std::size_t start = state.layout.lineStart(line);
  // A position on or after the closing mark is placed at the end of the visible text, as the mark
  // has no width of its own on screen.
  MeasureRange(state, start, std::min(position, VisibleEnd(state, line)), widths);
  int x = 0;
  for (int width : widths) x += width;
  const int y = static_cast<int>(rect.top) + state.layout.lineTop(line) - state.layout.lineTop(state.firstLine);
  return {rect.left - state.xScroll + x, y};
}

// The reverse of PositionOf. A point left of the text gives the line's first position and one
// right of it the end of the visible text, so the closing mark itself is never hit.
std::size_t CharFromPoint(HWND hwnd, RichEditState& state, POINT point) {
  const RECT rect = FormatRect(hwnd, state);
  const std::size_t line = state.layout.lineAt(point.y - rect.top + state.layout.lineTop(state.firstLine));
  const std::size_t start = state.layout.lineStart(line);
  const std::size_t end = VisibleEnd(state, line);
  std::vector<int> widths;
  MeasureRange(state, start, end, widths);
  // Starts from the same scrolled origin as PaintLine; the two must match, or clicks would land
  // beside the character they are aimed at.
  int x = rect.left - state.xScroll;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (point.x < x + widths[i]) return start + i;  // the character under the point
    x += widths[i];
  }
  return end;
}

COLORREF Background(const RichEditState& state) { return state.systemBackground ? GetSysColor(COLOR_WINDOW) : state.background; }

// Draws an object standing on the baseline; a selected object is shown inverted.
void PaintObject(HDC dc, Embedded& object, int x, int baseline, bool selected) {
  const SIZE size = object.size();
  const RECT box = {x, baseline - size.cy, x + size.cx, baseline};
  object.Draw(dc, box);
  if (selected) InvertRect(dc, &box);
}

// Ends a piece at the next edge of a detected address; a piece inside one is shown as a link.
void ApplyUrls(const std::vector<ombrix::controls::TextRange>& urls, std::size_t at, std::size_t& pieceEnd, CharFormat& format) {
  for (const auto& url : urls) {
    if (url.to <= at) continue;
    if (url.from > at) {
      pieceEnd = std::min(pieceEnd, url.from);
    } else {
      pieceEnd = std::min(pieceEnd, url.to);
      format.link = format.underline = true;
    }
    return;
  }
}

// Splits the line into pieces that share one format, one selection state and one link state, and
// draws them left to right. Every cut lies beyond at, so each pass makes progress. The widths come
// from MeasureRange, as they do for hit testing and the caret.
void PaintLine(HWND hwnd, RichEditState& state, HDC dc, std::size_t line, int y, bool showSelection) {
  const RECT rect = FormatRect(hwnd, state);
  const int height = state.layout.lineHeight(line);
  const TextLine base = BaseLine(state);
  const int baseline = y + height - base.descent;
  // Text sits at the bottom of a line made taller by an object. For a line of 44 pixels and base
  // text of 16 with a descent of 4, the baseline is at y + 40 and the text starts at y + 28.
  const int textY = y + height - base.height;
  const std::size_t start = state.layout.lineStart(line), end = VisibleEnd(state, line);
  const auto [selFrom, selTo] = Selection(state);
  std::vector<int> widths;
  MeasureRange(state, start, end, widths);
  const std::u16string& text = state.document.text();
  const auto& runs = state.document.runs();
  const auto urls = state.autoUrl ? ombrix::controls::FindUrlsIn(text, start, end) : std::vector<ombrix::controls::TextRange>{};
  int x = rect.left - state.xScroll;
  std::size_t at = start;
  while (at < end) {
    const std::size_t run = state.document.RunIndexAt(at);
    CharFormat format = runs.empty() ? state.insertion : runs[run].format;
    const bool selected = showSelection && at >= selFrom && at < selTo;
    std::size_t pieceEnd = run + 1 < runs.size() ? std::min(end, runs[run + 1].start) : end;
    ApplyUrls(urls, at, pieceEnd, format);
    // Up to two more cuts at the selection's edges, so that no piece is partly selected.
    if (showSelection && at < selFrom) pieceEnd = std::min(pieceEnd, selFrom);
    if (selected) pieceEnd = std::min(pieceEnd, selTo);
    int width = 0;
    for (std::size_t i = at; i < pieceEnd; ++i) width += widths[i - start];
    const bool isObject = !runs.empty() && runs[run].object;
    // A selected object is inverted by PaintObject instead, so it gets no highlight behind it.
    const bool highlighted = selected && !isObject;
    if (highlighted || !format.autoBack) {
      const RECT box = {x, y, x + width, y + height};
      HBRUSH brush = CreateSolidBrush(highlighted ? GetSysColor(COLOR_HIGHLIGHT) : format.back);
      FillRect(dc, &box, brush);
      DeleteObject(brush);
    }
    if (isObject) {
      PaintObject(dc, *runs[run].object, x, baseline, selected);
      x += width;
      at = pieceEnd;
      continue;
    }
    COLORREF ink = format.autoColor ? GetSysColor(COLOR_WINDOWTEXT) : format.color;
    // An explicit text color wins over the link blue.
    if (format.link && format.autoColor) ink = RGB(0, 0, 255);
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
    HGDIOBJ old = SelectObject(dc, state.fonts.For(format));
    int pieceX = x;
    // Tabs are skipped rather than drawn, because the font would supply a glyph for them; their
    // measured width just moves the pen.
    for (std::size_t i = at; i < pieceEnd;) {
      std::size_t stretchEnd = i;
      while (stretchEnd < pieceEnd && text[stretchEnd] != u'\t') ++stretchEnd;
      if (stretchEnd > i) ExtTextOutW(dc, pieceX, textY, ETO_CLIPPED, &rect, text.data() + i, static_cast<UINT>(stretchEnd - i), nullptr);
      for (; i < stretchEnd; ++i) pieceX += widths[i - start];
      if (i < pieceEnd) pieceX += widths[i++ - start];  // the tab
    }
    SelectObject(dc, old);
    x += width;
    at = pieceEnd;
  }
}

// Fills the whole client area first, which is why WM_ERASEBKGND can claim to have erased. Lines
// are then drawn from the first visible one until one starts below the formatting rectangle.
void Paint(HWND hwnd, RichEditState& state) {
  ombrix::controls::PaintScope scope(hwnd, state.fonts.base());
  HDC dc = scope.dc();
  if (!dc) return;
  RECT client = scope.client();
  HBRUSH background = CreateSolidBrush(Background(state));
  FillRect(dc, &client, background);
  DeleteObject(background);
  // Text must not paint its own background, or it would cover the highlight and colored boxes
  // filled by PaintLine.
  SetBkMode(dc, TRANSPARENT);
  const RECT rect = FormatRect(hwnd, state);
  const bool focused = GetFocus() == hwnd;
  // A control without focus shows its selection only if the option or the window style asks for
  // it.
  const bool showSelection = focused || (state.options & ECO_NOHIDESEL) || (Style(hwnd) & ES_NOHIDESEL);
  // Saved so that the clipping to the formatting rectangle ends with this function; the clip keeps
  // half visible lines and scrolled text out of the margins.
  SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  // Turns layout heights into client coordinates. With the first line at 64 and the rectangle's
  // top at 2 it is 62, so that line is drawn at y = 2.
  const int scrolled = state.layout.lineTop(state.firstLine) - rect.top;
  for (std::size_t line = state.firstLine; line < state.layout.lineCount(); ++line) {
    const int y = state.layout.lineTop(line) - scrolled;
    if (y >= rect.bottom) break;
    PaintLine(hwnd, state, dc, line, y, showSelection);
  }
  // The caret is painted as part of the content, one pixel wide and as tall as its line. Hence it
  // shows only with focus and an empty selection, and focus changes have to repaint.
  if (focused && state.anchor == state.caret) {
    const POINT caret = PositionOf(hwnd, state, state.caret);
    const RECT bar = {caret.x, caret.y, caret.x + 1, caret.y + state.layout.lineHeight(state.layout.lineOf(state.caret))};
    FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
  RestoreDC(dc, -1);
}

// Copies all attributes whatever dwMask says; the result is only meaningful together with the
// mask, which SetCharFormat passes along.
CharFormat FromCharFormat(const CHARFORMAT2W& format) {
  CharFormat out;
  out.autoColor = (format.dwEffects & CFE_AUTOCOLOR) != 0;
  out.color = format.crTextColor;
  out.autoBack = (format.dwEffects & CFE_AUTOBACKCOLOR) != 0;
  out.back = format.crBackColor;
  out.bold = (format.dwEffects & CFE_BOLD) != 0;
  out.italic = (format.dwEffects & CFE_ITALIC) != 0;
  out.underline = (format.dwEffects & CFE_UNDERLINE) != 0;
  out.link = (format.dwEffects & CFE_LINK) != 0;
  return out;
}

// The attributes the document can store. SetCharFormat drops other mask bits, and GetCharFormat
// never reports them.
constexpr DWORD kFormatMask = CFM_COLOR | CFM_BACKCOLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_LINK;

void ToCharFormat(const CharFormat& format, DWORD mask, CHARFORMAT2W& out) {
  out.dwMask = mask;
  out.dwEffects = (format.autoColor ? CFE_AUTOCOLOR : 0) | (format.autoBack ? CFE_AUTOBACKCOLOR : 0) | (format.bold ? CFE_BOLD : 0) |
                  (format.italic ? CFE_ITALIC : 0) | (format.underline ? CFE_UNDERLINE : 0) | (format.link ? CFE_LINK : 0);
  out.crTextColor = format.color;
  out.crBackColor = format.back;
}

// The mask bits of the attributes that are the same over [from, to).
DWORD UniformMask(const RichEditState& state, std::size_t from, std::size_t to, const CharFormat& first) {
  DWORD mask = kFormatMask;
  const auto& runs = state.document.runs();
  for (std::size_t i = state.document.RunIndexAt(from); i < runs.size() && runs[i].start < to; ++i) {
    const CharFormat& f = runs[i].format;
    // Two automatic colors count as equal even if their stored values differ, since the stored
    // value is not used for drawing then.
    if (f.autoColor != first.autoColor || (!f.autoColor && f.color != first.color)) mask &= ~CFM_COLOR;
    if (f.autoBack != first.autoBack || (!f.autoBack && f.back != first.back)) mask &= ~CFM_BACKCOLOR;
    if (f.bold != first.bold) mask &= ~CFM_BOLD;
    if (f.italic != first.italic) mask &= ~CFM_ITALIC;
    if (f.underline != first.underline) mask &= ~CFM_UNDERLINE;
    if (f.link != first.link) mask &= ~CFM_LINK;
  }
  return mask;
}

// SCF_ALL changes the text and the format for later typing. SCF_SELECTION changes the selected
// text, or only the later typing when nothing is selected. Without either flag just the insertion
// format changes. A null format is refused with 0.
LRESULT SetCharFormat(HWND hwnd, RichEditState& state, WPARAM scope, const CHARFORMAT2W* format) {
  if (!format) return 0;
  const CharFormat wanted = FromCharFormat(*format);
  const DWORD mask = format->dwMask & kFormatMask;
  const auto [from, to] = Selection(state);
  if (scope & SCF_ALL) {
    state.document.ApplyFormat(0, state.document.size(), wanted, mask);
    MergeFormat(state.insertion, wanted, mask);
  } else if (scope & SCF_SELECTION) {
    if (from == to) MergeFormat(state.insertion, wanted, mask);
    else state.document.ApplyFormat(from, to, wanted, mask);
  } else {
    MergeFormat(state.insertion, wanted, mask);
  }
  // Bold and italic change character widths, so line breaks may move.
  Relayout(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}

LRESULT GetCharFormat(RichEditState& state, WPARAM scope, CHARFORMAT2W* format) {
  if (!format) return 0;
  const auto [from, to] = Selection(state);
  if (!(scope & SCF_SELECTION) || from == to || state.document.size() == 0) {
    // With an empty selection, SCF_SELECTION reports the character before the caret: a caret at 5
    // reads position 4, and at 0 the first character. Without that flag, or in an empty document,
    // the insertion format is reported.
    ToCharFormat(scope & SCF_SELECTION && state.document.size() ? state.document.FormatAt(from ? from - 1 : 0) : state.insertion,
                 kFormatMask, *format);
    return kFormatMask;
  }
  const CharFormat first = state.document.FormatAt(from);
  const DWORD mask = UniformMask(state, from, to, first);
  ToCharFormat(first, mask, *format);
  return mask;
}

// The message carries no buffer size, so the caller must provide room for the selection and its
// terminator. Paragraph marks stay a single "\r" here, unlike in WM_GETTEXT and WM_COPY.
LRESULT GetSelText(const RichEditState& state, LPARAM buffer) {
  if (!buffer) return 0;
  const auto [from, to] = Selection(state);
  const std::u16string_view selected = std::u16string_view(state.document.text()).substr(from, to - from);
  const int count = static_cast<int>(selected.size());
  if (!state.ansi) {
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    std::copy(selected.begin(), selected.end(), out);
    out[count] = 0;
    return count;
  }
  auto* out = reinterpret_cast<char*>(buffer);
  // An empty selection skips the conversion, because WideCharToMultiByte treats a length of zero
  // as an error.
  const int written = count ? WideCharToMultiByte(CP_ACP, 0, selected.data(), count, out, count * 2, nullptr, nullptr) : 0;
  out[written] = 0;
  return written;
}

// The text with paragraph marks as "\r\n".
std::u16string WithLineEnds(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r')));
  for (char16_t c : text) {
    out += c;
    if (c == u'\r') out += u'\n';
  }
  return out;
}

std::u16string TextWithLineEnds(const RichEditState& state) { return WithLineEnds(state.document.text()); }

// Puts the selection on the clipboard as text; an empty selection leaves the clipboard alone.
void CopySelection(HWND hwnd, const RichEditState& state) {
  const auto [from, to] = Selection(state);
  if (from == to) return;
  ombrix::user::PutTextOnClipboard(hwnd, WithLineEnds(std::u16string_view(state.document.text()).substr(from, to - from)));
}

// Combines the given bits with the current ones and returns the result. An unknown operation
// leaves them unchanged.
LRESULT SetOptions(HWND hwnd, RichEditState& state, WPARAM operation, LPARAM options) {
  switch (operation) {
    case ECOOP_SET: state.options = options; break;
    case ECOOP_OR: state.options |= options; break;
    case ECOOP_AND: state.options &= options; break;
    case ECOOP_XOR: state.options ^= options; break;
    default: break;
  }
  const DWORD style = Style(hwnd);
  // Typed checks the window style, so the read-only option has to be carried over to it.
  SetWindowLongPtrW(hwnd, GWL_STYLE, (state.options & ECO_READONLY) ? (style | ES_READONLY) : (style & ~ES_READONLY));
  InvalidateRect(hwnd, nullptr, TRUE);
  return state.options;
}

LRESULT LineIndex(const RichEditState& state, WPARAM line) {
  // Callers may pass -1 as 32 bits, which arrives as a large positive value in a 64-bit WPARAM.
  // Narrowing to LONG makes it negative again, and it then means the caret's line.
  const auto wanted = static_cast<LONG>(static_cast<LONG_PTR>(line));
  const std::size_t index = wanted < 0 ? state.layout.lineOf(state.caret) : static_cast<std::size_t>(wanted);
  if (index >= state.layout.lineCount()) return -1;
  return static_cast<LRESULT>(state.layout.lineStart(index));
}


// Runs at WM_NCCREATE, so the state is in place for the messages that follow during creation.
LRESULT Create(HWND hwnd, LPARAM lParam, bool ansi) {
  auto* state = new RichEditState(ansi);
  SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(state));
  // A control that scrolls sideways does not wrap, and this has to be settled before the first
  // layout.
  state->wrapAtWindow = !(Style(hwnd) & (WS_HSCROLL | ES_AUTOHSCROLL));
  Relayout(hwnd, *state);
  auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  // The window name may be a resource ordinal instead of a string pointer, and reading that as
  // text would crash.
  if (create && create->lpszName && !IS_INTRESOURCE(create->lpszName)) SetText(hwnd, *state, create->lpszName);
  return TRUE;
}

// The size includes the terminator: with 5, "hello" is copied as "hell" and 4 is returned. The
// buffer is always terminated unless it is null or its size is 0.
LRESULT CopyText(const std::u16string& text, WPARAM size, LPARAM buffer) {
  if (!buffer || size == 0) return 0;
  const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.data(), copied, reinterpret_cast<LPWSTR>(buffer));
  reinterpret_cast<LPWSTR>(buffer)[copied] = 0;
  return static_cast<LRESULT>(copied);
}

// A negative or too large end means the end of the text, so 0 and -1 select everything. The ends
// are not sorted: from 5 to 2 puts the anchor at 5 and the caret at 2.
void SetSelection(HWND hwnd, RichEditState& state, LONG from, LONG to) {
  const auto size = static_cast<LONG>(state.document.size());
  if (from < 0) return Select(hwnd, state, state.caret, state.caret);  // no selection, caret stays
  if (to < 0 || to > size) to = size;
  Select(hwnd, state, static_cast<std::size_t>(std::min(from, size)), static_cast<std::size_t>(to));
}

// Handles one WM_CHAR unit. Backspace deletes the selection, or the unit before the caret if there
// is none; at the start of the text it removes nothing. Other input replaces the selection.
void Typed(HWND hwnd, RichEditState& state, WCHAR unit) {
  if (Style(hwnd) & ES_READONLY) return;
  auto [from, to] = Selection(state);
  if (unit == u'\b') {
    if (from == to && from > 0) --from;
    return Replace(hwnd, state, from, to, {});
  }
  // The document knows only "\r" as a paragraph mark, so a line feed is turned into one before the
  // checks below.
  if (unit == u'\n') unit = u'\r';
  // Drops the remaining control characters, such as the 0x03 that Ctrl+C produces.
  if (unit < 0x20 && unit != u'\r' && unit != u'\t') return;
  if (unit == u'\r' && !(Style(hwnd) & ES_MULTILINE)) return;
  RichText typed;
  typed.Append(std::u16string_view(&unit, 1), state.insertion);
  Replace(hwnd, state, from, to, typed);
}

// Zero (or less) restores the limit a rich edit has when no limit is given.
void SetLimit(RichEditState& state, LPARAM limit) { state.limit = limit > 0 ? static_cast<std::size_t>(limit) : 65536; }

LRESULT Destroyed(HWND hwnd, RichEditState* state) {
  // The slot is cleared before the delete, so a message arriving meanwhile finds no state and goes
  // to DefWindowProcW.
  SetWindowLongPtrW(hwnd, 0, 0);
  delete state;
  return 0;
}

// The font set and the cached base line must both be renewed before the layout measures again, or
// lines would keep the old font's height.
void SetFont(HWND hwnd, RichEditState& state, HFONT font, bool redraw) {
  state.font = font;
  state.fonts.SetBase(font);
  state.baseLine.reset();
  Relayout(hwnd, state);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

void Resized(HWND hwnd, RichEditState& state) {
  // A rectangle set by the caller does not follow the window, so its line breaks stay valid when
  // the size changes.
  if (!state.customRect) Relayout(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The coordinates are signed: while the mouse is captured, a drag can go above or left of the
// client area.
POINT MousePoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

void ButtonDown(HWND hwnd, RichEditState& state, bool extend, POINT point) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  const std::size_t at = CharFromPoint(hwnd, state, point);
  // With Shift the old anchor stays and only the caret moves. A plain click collapses the
  // selection at the point, which also makes that point the anchor for dragging.
  Select(hwnd, state, extend ? state.anchor : at, at);
  state.dragging = true;
  // Capture keeps move and release messages coming when the pointer leaves the window, so that
  // ButtonUp can end the drag.
  SetCapture(hwnd);
}

// The second press of a double click selects the word there; dragging on extends from it.
void DoubleClicked(HWND hwnd, RichEditState& state, POINT point) {
  const auto [from, to] = ombrix::controls::WordAround(state.document.text(), CharFromPoint(hwnd, state, point));
  Select(hwnd, state, from, to);
  state.dragging = true;
  SetCapture(hwnd);
}

void MouseMoved(HWND hwnd, RichEditState& state, POINT point) {
  if (state.dragging) Select(hwnd, state, state.anchor, CharFromPoint(hwnd, state, point));
}

void ButtonUp(HWND hwnd, RichEditState& state) {
  if (!state.dragging) return;
  state.dragging = false;
  if (GetCapture() == hwnd) ReleaseCapture();
}

// Three lines per notch of the wheel, through EM_LINESCROLL as a subclass would see it.
LRESULT Wheel(HWND hwnd, WPARAM wParam) {
  // A positive delta means the wheel turned away from the user, which moves the view up, hence the
  // sign change: 240 gives -6 lines.
  const int lines = -static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wParam))) / 120 * 3;
  return SendMessageW(hwnd, EM_LINESCROLL, 0, lines);
}

// The two pointers receive the full positions. The packed return value has only 16 bits for each,
// so larger positions are reported there as 0xFFFF.
LRESULT GetSel(const RichEditState& state, DWORD* from, DWORD* to) {
  const auto [start, end] = Selection(state);
  if (from) *from = static_cast<DWORD>(start);
  if (to) *to = static_cast<DWORD>(end);
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::min<std::size_t>(start, 0xFFFF)), static_cast<WORD>(std::min<std::size_t>(end, 0xFFFF))));
}

LRESULT ExGetSel(const RichEditState& state, CHARRANGE* range) {
  const auto [from, to] = Selection(state);
  if (range) *range = {static_cast<LONG>(from), static_cast<LONG>(to)};
  return 0;
}

LRESULT ExSetSel(HWND hwnd, RichEditState& state, const CHARRANGE* range) {
  if (range) SetSelection(hwnd, state, range->cpMin, range->cpMax);
  return static_cast<LRESULT>(Selection(state).second);
}

// Plain text continues the format before it; rich text starts from the default format.
void ReplaceSel(HWND hwnd, RichEditState& state, LPCWSTR replacement) {
  const auto [from, to] = Selection(state);
  const std::u16string_view text = replacement ? replacement : u"";
  // Content recognized as rich text is read with the insertion format as its starting point; a
  // null replacement counts as empty text and so deletes the selection.
  Replace(hwnd, state, from, to, IsRichText(text) ? ReadRtf(text, state.insertion) : PlainText(text, InsertedFormat(state, from)));
}

LRESULT SetBackground(HWND hwnd, RichEditState& state, bool system, COLORREF color) {
  // Taken before the change, because the message returns the previous color, resolved to the
  // actual system color if that was in use.
  const COLORREF previous = Background(state);
  state.systemBackground = system;
  state.background = color;
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(previous);
}

// Position is a character position, not a line number; the result is the length of the line
// containing it, without its closing mark.
LRESULT LineLength(const RichEditState& state, LONG position) {
  const std::size_t line = state.layout.lineOf(static_cast<std::size_t>(std::max<LONG>(0, position)));
  return static_cast<LRESULT>(VisibleEnd(state, line) - state.layout.lineStart(line));
}

// A negative position asks for the caret's line.
LRESULT LineFromChar(const RichEditState& state, LONG position) {
  return static_cast<LRESULT>(state.layout.lineOf(position < 0 ? state.caret : static_cast<std::size_t>(position)));
}

LRESULT LineScroll(HWND hwnd, RichEditState& state, LONG columns, LONG lines) {
  const long last = static_cast<long>(state.layout.lineCount()) - 1;
  // Clamped so that at least the last line stays in view in either direction.
  state.firstLine = static_cast<std::size_t>(std::clamp<long>(static_cast<long>(state.firstLine) + lines, 0, last));
  // A column counts as 8 pixels whatever the font. There is a lower bound but none to the right.
  state.xScroll = std::max(0, state.xScroll + static_cast<int>(columns) * 8);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

void ScrollCaret(HWND hwnd, RichEditState& state) {
  ScrollToCaret(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT PosFromChar(HWND hwnd, RichEditState& state, POINTL* out, LONG position) {
  if (!out) return 0;
  const POINT point = PositionOf(hwnd, state, static_cast<std::size_t>(std::max<LONG>(0, position)));
  *out = {point.x, point.y};
  return 0;
}

LRESULT CharFromPos(HWND hwnd, RichEditState& state, const POINTL* point) {
  return point ? static_cast<LRESULT>(CharFromPoint(hwnd, state, {point->x, point->y})) : 0;
}

LRESULT GetRect(HWND hwnd, const RichEditState& state, RECT* out) {
  if (out) *out = FormatRect(hwnd, state);
  return 0;
}

// Without a rectangle the control goes back to its client area.
LRESULT SetRect(HWND hwnd, RichEditState& state, const RECT* rect, bool redraw) {
  // A rectangle changes the wrap width, so the lines are laid out again even for EM_SETRECTNP,
  // which only leaves out the repaint.
  state.customRect = rect != nullptr;
  if (rect) state.formatRect = *rect;
  Relayout(hwnd, state);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 0;
}

// Without a device, width 0 wraps at the window; any other width means no wrapping.
LRESULT SetTargetDevice(HWND hwnd, RichEditState& state, LPARAM lineWidth) {
  state.wrapAtWindow = lineWidth == 0;
  Relayout(hwnd, state);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Addresses are looked for while painting and are not stored in the document's formats, so a
// repaint is enough and no layout is needed.
void SetAutoUrl(HWND hwnd, RichEditState& state, bool detect) {
  state.autoUrl = detect;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Unpacks each message and hands it to one function above. Both window classes share it, and
// differ only in the flag stored at creation.
LRESULT RichEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool ansi) {
  if (message == WM_NCCREATE) return Create(hwnd, lParam, ansi);
  RichEditState* state = State(hwnd);
  // Some messages arrive before WM_NCCREATE, when there is no state yet.
  if (!state) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Positions and line numbers are 32-bit and signed here, so that -1 keeps its special meaning
  // however the caller widened it.
  const auto longW = static_cast<LONG>(wParam);
  const auto longL = static_cast<LONG>(lParam);
  switch (message) {
    case WM_NCDESTROY: return Destroyed(hwnd, state);
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETTEXT: SetText(hwnd, *state, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""); return TRUE;
    case WM_GETTEXT: return CopyText(TextWithLineEnds(*state), wParam, lParam);
    // Must match the length WM_GETTEXT produces, where each paragraph mark takes two units,
    // because callers size their buffer by it.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(state->document.size() + state->document.paragraphMarks());
    case WM_SETFONT: SetFont(hwnd, *state, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_SIZE: Resized(hwnd, *state); return 0;
    case WM_PAINT: Paint(hwnd, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_CHAR: Typed(hwnd, *state, static_cast<WCHAR>(wParam)); return 0;
    case WM_LBUTTONDOWN: ButtonDown(hwnd, *state, (wParam & MK_SHIFT) != 0, MousePoint(lParam)); return 0;
    case WM_LBUTTONDBLCLK: DoubleClicked(hwnd, *state, MousePoint(lParam)); return 0;
    case WM_MOUSEMOVE: MouseMoved(hwnd, *state, MousePoint(lParam)); return 0;
    case WM_LBUTTONUP: ButtonUp(hwnd, *state); return 0;
    case WM_MOUSEWHEEL: return Wheel(hwnd, wParam);
    case EM_GETSEL: return GetSel(*state, reinterpret_cast<DWORD*>(wParam), reinterpret_cast<DWORD*>(lParam));
    case EM_SETSEL: SetSelection(hwnd, *state, longW, longL); return 0;
    case EM_EXGETSEL: return ExGetSel(*state, reinterpret_cast<CHARRANGE*>(lParam));
    case EM_EXSETSEL: return ExSetSel(hwnd, *state, reinterpret_cast<const CHARRANGE*>(lParam));
    case EM_REPLACESEL: ReplaceSel(hwnd, *state, reinterpret_cast<LPCWSTR>(lParam)); return 0;
    case EM_GETOLEINTERFACE: return GetOleInterface(hwnd, *state, reinterpret_cast<IRichEditOle**>(lParam));
    case EM_GETSELTEXT: return GetSelText(*state, lParam);
    case WM_COPY: CopySelection(hwnd, *state); return 0;
    case EM_SETCHARFORMAT: return SetCharFormat(hwnd, *state, wParam, reinterpret_cast<const CHARFORMAT2W*>(lParam));
    case EM_GETCHARFORMAT: return GetCharFormat(*state, wParam, reinterpret_cast<CHARFORMAT2W*>(lParam));
    case EM_SETBKGNDCOLOR: return SetBackground(hwnd, *state, wParam != 0, static_cast<COLORREF>(lParam));
    case EM_LIMITTEXT: SetLimit(*state, static_cast<LPARAM>(wParam)); return 0;
    case EM_EXLIMITTEXT: SetLimit(*state, lParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(state->limit);
    case EM_SETOPTIONS: return SetOptions(hwnd, *state, wParam, lParam);
    case EM_GETOPTIONS: return state->options;
    case EM_SETREADONLY: return SetOptions(hwnd, *state, wParam ? ECOOP_OR : ECOOP_AND, wParam ? ECO_READONLY : ~ECO_READONLY) >= 0;
    case EM_HIDESELECTION: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(state->layout.lineCount());
    case EM_LINEINDEX: return LineIndex(*state, wParam);
    case EM_LINELENGTH: return LineLength(*state, longW);
    case EM_LINEFROMCHAR: return LineFromChar(*state, longW);
    case EM_EXLINEFROMCHAR: return LineFromChar(*state, longL);
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(state->firstLine);
    case EM_LINESCROLL: return LineScroll(hwnd, *state, longW, longL);
    case EM_SCROLLCARET: ScrollCaret(hwnd, *state); return 0;
    case EM_POSFROMCHAR: return PosFromChar(hwnd, *state, reinterpret_cast<POINTL*>(wParam), longL);
    case EM_CHARFROMPOS: return CharFromPos(hwnd, *state, reinterpret_cast<const POINTL*>(lParam));
    case EM_GETRECT: return GetRect(hwnd, *state, reinterpret_cast<RECT*>(lParam));
    case EM_SETRECT:
    case EM_SETRECTNP: return SetRect(hwnd, *state, reinterpret_cast<const RECT*>(lParam), message == EM_SETRECT);
    case EM_SETTARGETDEVICE: return SetTargetDevice(hwnd, *state, lParam);
    case EM_AUTOURLDETECT: SetAutoUrl(hwnd, *state, wParam != 0); return 0;
    case EM_GETAUTOURLDETECT: return state->autoUrl ? TRUE : FALSE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT AnsiProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return RichEditProc(hwnd, message, wParam, lParam, true); }
LRESULT WideProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return RichEditProc(hwnd, message, wParam, lParam, false); }

void Register(LPCWSTR name, WNDPROC procedure) {
  WNDCLASSEXW richEditClass;
  // Without this style Windows sends no WM_LBUTTONDBLCLK, and words could not be selected by
  // double click.
  richEditClass.style = CS_DBLCLKS;
  richEditClass.lpfnWndProc = procedure;
  // Room for the state pointer that Create stores at offset 0.
  richEditClass.cbWndExtra = static_cast<int>(sizeof(LONG_PTR));
  richEditClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  richEditClass.lpszClassName = name;
  ombrix::user::RegisterSystemClass(richEditClass);
}

// Registers both classes during static initialization, so controls can be created without a setup
// call. What Register uses must therefore work before main starts.
const bool g_registered = [] {
  Register(RICHEDIT_CLASSA, AnsiProc);
  Register(RICHEDIT_CLASSW, WideProc);
  return true;
}();

}  // namespace

namespace ombrix::controls::rich {

// Puts an object in place of the selection for REO_CP_SELECTION, or at the given position without
// replacing anything. Positions past the end mean the end, and other negative ones are refused.
HRESULT InsertEmbedded(HWND edit, LONG position, std::shared_ptr<Embedded> object) {
  if (position < 0 && position != REO_CP_SELECTION) return E_INVALIDARG;
  RichEditState* state = IsWindow(edit) ? State(edit) : nullptr;
  if (!state) return E_UNEXPECTED;
  auto [from, to] = Selection(*state);
  if (position != REO_CP_SELECTION) from = to = std::min(static_cast<std::size_t>(position), state->document.size());
  // Replace would silently cut the object off when the text is full, so that case is reported as a
  // failure before anything changes.
  if (state->document.size() - (to - from) >= state->limit) return E_FAIL;
  RichText inserted;
  inserted.AppendObject(std::move(object), InsertedFormat(*state, from));
  Replace(edit, *state, from, to, std::move(inserted));
  return S_OK;
}

// Lists objects in document order, each with its position. The list is a snapshot: later edits
// move the positions. A handle that is not a window gives an empty list.
std::vector<PlacedObject> EmbeddedObjects(HWND edit) {
  std::vector<PlacedObject> objects;
  const RichEditState* state = IsWindow(edit) ? State(edit) : nullptr;
  if (!state) return objects;
  for (const Run& run : state->document.runs())
    if (run.object) objects.push_back({run.start, run.object});
  return objects;
}

}  // namespace ombrix::controls::rich
