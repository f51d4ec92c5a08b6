// The rich edit's content: UTF-16 text ("\r" ends a paragraph, "\v" breaks a line) and runs
// of character formats that cover it without gaps. An embedded object is a run of its own,
// one WCH_EMBEDDING character long; removing its character drops it. Replacing at the end
// costs time in proportion to what is inserted.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/controls/rich_edit.h"

namespace ombrix::controls::rich {

struct CharFormat {
  bool autoColor = true;  // the control's text colour
  COLORREF color = 0;
  bool autoBack = true;  // the control's background
  COLORREF back = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool link = false;
  bool operator==(const CharFormat&) const = default;
};

// An object held in the text, drawn at its size in pixels.
class Embedded {
 public:
  virtual ~Embedded() = default;
  virtual SIZE size() const = 0;
  virtual void Draw(HDC dc, const RECT& bounds) = 0;
};

struct Run {
  std::size_t start;  // the run lasts until the next run's start, or the end of the text
  CharFormat format;
  std::shared_ptr<Embedded> object = {};  // set for the one character of an object
};

// Whether b can continue a: same format, and neither is an object.
bool Joins(const Run& a, const Run& b);

// Text with its runs, as read from rich or plain text; runs start at 0 when there is text.
struct RichText {
  std::u16string text;
  std::vector<Run> runs;
  // Adds text in the given format, joining it to the last run when the format is the same.
  void Append(std::u16string_view piece, const CharFormat& format);
  // Adds an object's character.
  void AppendObject(std::shared_ptr<Embedded> object, const CharFormat& format);
};

class Document {
 public:
  const std::u16string& text() const { return m_text; }
  std::size_t size() const { return m_text.size(); }
  const std::vector<Run>& runs() const { return m_runs; }
  // Paragraph marks held ("\r"), kept as the text changes.
  std::size_t paragraphMarks() const { return m_marks; }

  // Replaces [from, to) (clamped to the text) with the given rich text.
  void Replace(std::size_t from, std::size_t to, const RichText& inserted);
  // The format of the character at position (of the last one at the end).
  CharFormat FormatAt(std::size_t position) const;
  // The index of the run holding position.
  std::size_t RunIndexAt(std::size_t position) const;
  // Sets the masked attributes over [from, to); masks are CFM_* bits.
  void ApplyFormat(std::size_t from, std::size_t to, const CharFormat& format, DWORD mask);

 private:
  void SplitAt(std::size_t position);
  void Merge();

  std::u16string m_text;
  std::vector<Run> m_runs;
  std::size_t m_marks = 0;
};

// Sets the masked (CFM_*) attributes of format from source.
void MergeFormat(CharFormat& format, const CharFormat& source, DWORD mask);

}  // namespace ombrix::controls::rich
