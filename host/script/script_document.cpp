/*
 * Keeps a script's text with a table of line starts, built once in the constructor, from which the
 * lookups answer. The table starts with 0 and so is never empty, which the clamping and the search
 * rely on.
 */
#include "host/script/script_document.h"

#include <algorithm>

namespace ombrix::host::script {

ScriptDocument::ScriptDocument(DocumentNames names, std::u16string text, std::string engineName,
                               std::uint64_t windowId)
    : m_names(std::move(names)), m_text(std::move(text)), m_engineName(std::move(engineName)), m_windowId(windowId) {
  m_lineStarts.push_back(0);
  for (std::size_t i = 0; i < m_text.size(); ++i) {
    // "\r\n" is one break; a lone "\r" or "\n" also ends a line, as the engine counts them.
    if (m_text[i] == u'\r' && i + 1 < m_text.size() && m_text[i + 1] == u'\n') ++i;
    if (m_text[i] == u'\n' || m_text[i] == u'\r' || m_text[i] == u'\u2028' || m_text[i] == u'\u2029') {
      // "a\r\nb" gives the starts 0 and 3. A break at the very end opens an empty last line.
      m_lineStarts.push_back(i + 1);
    }
  }
}

std::size_t ScriptDocument::positionOfLine(std::size_t line) const {
  return m_lineStarts[std::min(line, m_lineStarts.size() - 1)];
}

std::size_t ScriptDocument::lengthOfLine(std::size_t line) const {
  const std::size_t start = positionOfLine(line);
  std::size_t end = start;
  while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r' && m_text[end] != u'\u2028' &&
         m_text[end] != u'\u2029') {
    ++end;
  }
  return end - start;
}

void ScriptDocument::lineOfPosition(std::size_t position, std::size_t& line, std::size_t& column) const {
  position = std::min(position, m_text.size());
  const auto next = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
  line = static_cast<std::size_t>(next - m_lineStarts.begin()) - 1;
  column = position - m_lineStarts[line];
}

}  // namespace ombrix::host::script
