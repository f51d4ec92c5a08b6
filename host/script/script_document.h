// One script document of a page: an inline block, an external file or an execScript text,
// with its three names, its text and the mapping between character positions and lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ombrix::host::script {

struct DocumentNames {
  std::u16string title;     // what a user reads, e.g. the page title or the script's address
  std::u16string fileName;  // the last part of the address, e.g. "app.js"
  std::u16string url;       // the full address
};

class ScriptDocument {
 public:
  // `engineName` is the unique name under which the engine compiles the text, so that its
  // frames and errors lead back here; `windowId` is the global environment that runs it.
  ScriptDocument(DocumentNames names, std::u16string text, std::string engineName, std::uint64_t windowId);

  const DocumentNames& names() const { return m_names; }
  const std::u16string& text() const { return m_text; }
  const std::string& engineName() const { return m_engineName; }
  std::uint64_t windowId() const { return m_windowId; }

  std::size_t lineCount() const { return m_lineStarts.size(); }
  // Character position of the start of a zero-based line (clamped to the last line).
  std::size_t positionOfLine(std::size_t line) const;
  // Number of characters of a line, without its line break.
  std::size_t lengthOfLine(std::size_t line) const;
  // Zero-based line and column of a character position (clamped to the text).
  void lineOfPosition(std::size_t position, std::size_t& line, std::size_t& column) const;

 private:
  DocumentNames m_names;
  std::u16string m_text;
  std::string m_engineName;
  std::uint64_t m_windowId;
  std::vector<std::size_t> m_lineStarts;
};

}  // namespace ombrix::host::script
