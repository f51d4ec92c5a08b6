// Visual lines of a rich edit document: every paragraph starts a line, "\v" breaks one, and
// when wrapping, a line ends before the word that would cross the wrap width (a word longer
// than the width is cut). A change relays out only the paragraphs it touched.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/controls/rich_edit_document.h"

namespace ombrix::controls::rich {

// Answers the advance of each character of [from, to) (no paragraph mark inside) into widths.
using Measure = std::function<void(std::size_t from, std::size_t to, std::vector<int>& widths)>;

class Layout {
 public:
  // wrapWidth <= 0: no wrapping.
  void Reset(const Document& document, int wrapWidth, const Measure& measure);
  // Call after document.Replace(from, to, n inserted): relays out the touched paragraphs.
  void Replaced(const Document& document, std::size_t from, std::size_t removed, std::size_t inserted, const Measure& measure);

  std::size_t lineCount() const { return m_starts.size(); }
  std::size_t lineStart(std::size_t line) const { return m_starts[line]; }
  // The end of a line: the next line's start, or the end of the text.
  std::size_t lineEnd(const Document& document, std::size_t line) const;
  std::size_t lineOf(std::size_t position) const;
  int wrapWidth() const { return m_wrapWidth; }

 private:
  void LayOut(const Document& document, std::size_t from, std::size_t to, const Measure& measure);
  void Wrap(const Document& document, std::size_t from, std::size_t to, const Measure& measure);

  std::vector<std::size_t> m_starts{0};
  int m_wrapWidth = 0;
  std::vector<int> m_widths;
};

}  // namespace ombrix::controls::rich
