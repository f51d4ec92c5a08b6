// Visual lines of a rich edit document: every paragraph starts a line, "\v" breaks one, and
// when wrapping, a line ends before the word that would cross the wrap width (a word longer
// than the width is cut). Each line is as tall as its tallest content, and the layout keeps
// the top of every line. A change relays out only the paragraphs it touched.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/controls/rich_edit_document.h"

namespace ombrix::controls::rich {

// What the layout asks of the fonts and objects of a document.
class Metrics {
 public:
  // The advance of each character of [from, to) (no paragraph mark inside) into widths.
  virtual void Widths(std::size_t from, std::size_t to, std::vector<int>& widths) = 0;
  // The height of the line holding [from, to).
  virtual int LineHeight(std::size_t from, std::size_t to) = 0;

 protected:
  ~Metrics() = default;
};

class Layout {
 public:
  // wrapWidth <= 0: no wrapping.
  void Reset(const Document& document, int wrapWidth, Metrics& metrics);
  // Call after document.Replace(from, to, n inserted): relays out the touched paragraphs.
  void Replaced(const Document& document, std::size_t from, std::size_t removed, std::size_t inserted, Metrics& metrics);

  std::size_t lineCount() const { return m_starts.size(); }
  std::size_t lineStart(std::size_t line) const { return m_starts[line]; }
  // The end of a line: the next line's start, or the end of the text.
  std::size_t lineEnd(const Document& document, std::size_t line) const;
  std::size_t lineOf(std::size_t position) const;
  // Pixels from the top of the first line to the top of a line (lineCount() gives the
  // height of all lines), and a line's height.
  int lineTop(std::size_t line) const { return line < m_tops.size() ? m_tops[line] : m_height; }
  int lineHeight(std::size_t line) const { return lineTop(line + 1) - lineTop(line); }
  // The line at y pixels from the top of the first line, clamped to the lines there are.
  std::size_t lineAt(int y) const;
  int wrapWidth() const { return m_wrapWidth; }

 private:
  void LayOut(const Document& document, std::size_t from, std::size_t to, Metrics& metrics);
  void Wrap(const Document& document, std::size_t from, std::size_t to, Metrics& metrics);
  // Sets the tops of the lines after first up to end from first's top; answers the bottom
  // of line end - 1.
  int PlaceLines(const Document& document, std::size_t first, std::size_t end, Metrics& metrics);

  std::vector<std::size_t> m_starts{0};
  std::vector<int> m_tops{0};
  int m_height = 0;
  int m_wrapWidth = 0;
  std::vector<int> m_widths;
};

}  // namespace ombrix::controls::rich
