/*
 * Splits text into the lines a box shows and finds the line an offset is on. LayOutEditLines cuts
 * at line breaks and, when wrapping, has Wrap cut each paragraph between words by measured width.
 * Lines come out in rising order of start, which LineOfCharacter's binary search relies on.
 */
#include "platform/controls/edit_lines.h"

#include <algorithm>

#include "platform/gdi/font.h"

namespace ombrix::controls {
namespace {

bool IsBreak(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

int WidthOf(HDC dc, std::u16string_view text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

// Where the word starting at `from` ends, its trailing blanks included.
std::size_t WordEnd(std::u16string_view line, std::size_t from) {
  while (from < line.size() && line[from] != u' ') ++from;
  while (from < line.size() && line[from] == u' ') ++from;
  return from;
}

std::size_t WithoutTrailingBlanks(std::u16string_view line, std::size_t end) {
  while (end > 0 && line[end - 1] == u' ') --end;
  return end;
}

// Breaks one line without line breaks into pieces that fit, whole words each.
void Wrap(HDC dc, std::u16string_view line, std::size_t offset, int width, std::vector<EditLine>& out) {
  std::size_t start = 0;
  while (true) {
    // The first word is taken unmeasured, so every piece advances and a word wider than the box
    // gets its own line.
    std::size_t end = WordEnd(line, start);
    while (end < line.size()) {
      const std::size_t next = WordEnd(line, end);
      // Trailing blanks are not measured; they may hang over the edge.
      if (WidthOf(dc, line.substr(start, WithoutTrailingBlanks(line, next) - start)) > width) break;
      end = next;
    }
    out.push_back({offset + start, end - start});
    if (end >= line.size()) return;
    start = end;
  }
}

}  // namespace

std::vector<EditLine> LayOutEditLines(HDC dc, std::u16string_view text, int width, bool wrap) {
  std::vector<EditLine> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && !IsBreak(text[end])) ++end;
    if (wrap && end > start) Wrap(dc, text.substr(start, end - start), start, width, lines);
    else lines.push_back({start, end - start});
    if (end >= text.size()) return lines;
    // CR LF is one break. A break at the very end gives a last, empty line.
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
}

std::size_t LineOfCharacter(const std::vector<EditLine>& lines, std::size_t at) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), at, [](std::size_t value, const EditLine& line) {
    return value < line.start;
  });
  return after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
}

}  // namespace ombrix::controls
