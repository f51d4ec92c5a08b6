#include "platform/controls/rich_edit_layout.h"

#include <algorithm>

namespace ombrix::controls::rich {
namespace {

// The start of the paragraph holding position.
std::size_t ParagraphStart(const std::u16string& text, std::size_t position) {
  if (position == 0) return 0;
  const std::size_t mark = text.rfind(u'\r', position - 1);
  return mark == std::u16string::npos ? 0 : mark + 1;
}

// The position after the paragraph mark that ends the paragraph holding position, or the end.
std::size_t ParagraphEnd(const std::u16string& text, std::size_t position) {
  const std::size_t mark = text.find(u'\r', position);
  return mark == std::u16string::npos ? text.size() : mark + 1;
}

bool IsBreak(char16_t c) { return c == u'\r' || c == u'\v'; }

}  // namespace

void Layout::Reset(const Document& document, int wrapWidth, Metrics& metrics) {
  m_wrapWidth = wrapWidth;
  m_starts.assign(1, 0);
  m_tops.assign(1, 0);
  LayOut(document, 0, document.size(), metrics);
  m_height = PlaceLines(document, 0, m_starts.size(), metrics);
}

int Layout::PlaceLines(const Document& document, std::size_t first, std::size_t end, Metrics& metrics) {
  m_tops.resize(first + 1);
  int y = m_tops[first];
  for (std::size_t line = first; line < end; ++line) {
    if (line > first) m_tops.push_back(y);
    y += metrics.LineHeight(m_starts[line], lineEnd(document, line));
  }
  return y;
}

std::size_t Layout::lineAt(int y) const {
  const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
  return after == m_tops.begin() ? 0 : static_cast<std::size_t>(after - m_tops.begin()) - 1;
}

std::size_t Layout::lineEnd(const Document& document, std::size_t line) const {
  return line + 1 < m_starts.size() ? m_starts[line + 1] : document.size();
}

std::size_t Layout::lineOf(std::size_t position) const {
  const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
  return static_cast<std::size_t>(after - m_starts.begin()) - 1;
}

void Layout::Replaced(const Document& document, std::size_t from, std::size_t removed, std::size_t inserted,
                      Metrics& metrics) {
  const std::u16string& text = document.text();
  const std::size_t start = ParagraphStart(text, from);
  const std::size_t newEnd = ParagraphEnd(text, from + inserted);
  const std::size_t oldEnd = newEnd + removed - inserted;
  // Lines of untouched paragraphs after the change keep their shape and move by the change;
  // the line of the changed paragraph itself (at the old end when that is the end) is redone.
  // A change in the last paragraph has no tail: a line that started at the old end there
  // followed a line break of that paragraph, and the new layout says where its lines go.
  std::vector<std::size_t> tail;
  const auto tailBegin = newEnd == text.size() ? m_starts.end()
                                               : std::lower_bound(m_starts.begin(), m_starts.end(), std::max(oldEnd, start + 1));
  for (auto it = tailBegin; it != m_starts.end(); ++it) tail.push_back(*it + inserted - removed);
  const std::vector<int> tailTops(m_tops.begin() + (tailBegin - m_starts.begin()), m_tops.end());
  const int oldTailTop = tailTops.empty() ? m_height : tailTops.front();
  const auto first = static_cast<std::size_t>(std::lower_bound(m_starts.begin(), m_starts.end(), start) - m_starts.begin());
  m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(first), m_starts.end());
  m_starts.push_back(start);
  LayOut(document, start, newEnd, metrics);
  // The last line start LayOut adds at newEnd is the first line of the tail.
  if (!tail.empty() && m_starts.back() == tail.front()) m_starts.pop_back();
  const std::size_t kept = m_starts.size();
  m_starts.insert(m_starts.end(), tail.begin(), tail.end());
  const int bottom = PlaceLines(document, first, kept, metrics);
  for (int top : tailTops) m_tops.push_back(top + bottom - oldTailTop);
  m_height = tailTops.empty() ? bottom : m_height + bottom - oldTailTop;
}

// Adds the starts of the lines after the one starting at from, up to and including a line
// starting at to (to is a paragraph start or the end).
void Layout::LayOut(const Document& document, std::size_t from, std::size_t to, Metrics& metrics) {
  const std::u16string& text = document.text();
  std::size_t lineFrom = from;
  for (std::size_t i = from; i < to; ++i) {
    if (!IsBreak(text[i])) continue;
    Wrap(document, lineFrom, i, metrics);
    lineFrom = i + 1;
    m_starts.push_back(lineFrom);
  }
  if (lineFrom < to) Wrap(document, lineFrom, to, metrics);
}

// Adds the wrapped line starts inside the unbroken stretch [from, to).
void Layout::Wrap(const Document& document, std::size_t from, std::size_t to, Metrics& metrics) {
  if (m_wrapWidth <= 0 || from >= to) return;
  const std::u16string& text = document.text();
  m_widths.clear();
  metrics.Widths(from, to, m_widths);
  std::size_t lineStart = from;
  int x = 0;
  std::size_t lastSpaceEnd = 0;  // the position after the last blank on this line, 0 for none
  for (std::size_t i = from; i < to; ++i) {
    const int width = m_widths[i - from];
    if (x + width > m_wrapWidth && i > lineStart && text[i] != u' ') {
      const std::size_t breakAt = lastSpaceEnd > lineStart ? lastSpaceEnd : i;
      m_starts.push_back(breakAt);
      lineStart = breakAt;
      lastSpaceEnd = 0;
      x = 0;
      for (std::size_t j = breakAt; j < i; ++j) x += m_widths[j - from];
    }
    x += width;
    if (text[i] == u' ' || text[i] == u'\t') lastSpaceEnd = i + 1;
  }
}

}  // namespace ombrix::controls::rich
