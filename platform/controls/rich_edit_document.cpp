/*
 * Keeps a text and its format runs in step through every edit. Run boundaries are found by binary
 * search on their starts; an edit first splits runs at both ends of its range, changes the whole
 * runs between them, then merges neighbours that have become alike. A run stores no length, so
 * moving or dropping one silently changes what the run before it covers. Replace also keeps the
 * count of paragraph marks current.
 */
#include "platform/controls/rich_edit_document.h"

#include <algorithm>
#include <utility>

#include "platform/controls/rich_edit.h"

namespace ombrix::controls::rich {

// Two adjacent objects with equal formats stay apart, since each run can carry one object only.
bool Joins(const Run& a, const Run& b) { return !a.object && !b.object && a.format == b.format; }

void RichText::Append(std::u16string_view piece, const CharFormat& format) {
  if (piece.empty()) return;
  // Joins ignores the start, so a temporary run is enough to test the format.
  if (runs.empty() || !Joins(runs.back(), Run{text.size(), format})) runs.push_back({text.size(), format});
  text.append(piece);
}

void RichText::AppendObject(std::shared_ptr<Embedded> object, const CharFormat& format) {
  // The start is taken before the object's character is added, so the run covers exactly that
  // character.
  runs.push_back({text.size(), format, std::move(object)});
  text += WCH_EMBEDDING;
}

void MergeFormat(CharFormat& format, const CharFormat& source, DWORD mask) {
  // The automatic flag travels with the colour; copying one alone could leave an explicit colour
  // hidden by the flag.
  if (mask & CFM_COLOR) format.autoColor = source.autoColor, format.color = source.color;
  if (mask & CFM_BACKCOLOR) format.autoBack = source.autoBack, format.back = source.back;
  if (mask & CFM_BOLD) format.bold = source.bold;
  if (mask & CFM_ITALIC) format.italic = source.italic;
  if (mask & CFM_UNDERLINE) format.underline = source.underline;
  if (mask & CFM_LINK) format.link = source.link;
}

std::size_t Document::RunIndexAt(std::size_t position) const {
  // Finds the first run starting after position and steps back one. With runs at 0, 5 and 9,
  // position 5 finds the run at 9 and answers index 1.
  auto after = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                [](std::size_t at, const Run& run) { return at < run.start; });
  return after == m_runs.begin() ? 0 : static_cast<std::size_t>(after - m_runs.begin() - 1);
}

CharFormat Document::FormatAt(std::size_t position) const {
  if (m_runs.empty()) return {};
  return m_runs[RunIndexAt(std::min(position, m_text.empty() ? 0 : m_text.size() - 1))].format;
}

// Makes a run start at position (inside the text).
void Document::SplitAt(std::size_t position) {
  if (position == 0 || position >= m_text.size()) return;
  const std::size_t index = RunIndexAt(position);
  if (m_runs[index].start == position) return;
  // The new run carries no object; an object's run is one character long, so no position falls
  // strictly inside it.
  m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, Run{position, m_runs[index].format});
}

// Compacts in place, comparing each run with the last one kept. Skipping a run is enough to join
// it, as the kept run then reaches to the next start.
void Document::Merge() {
  auto out = m_runs.begin();
  for (auto in = m_runs.begin(); in != m_runs.end(); ++in) {
    if (out != m_runs.begin() && Joins(*std::prev(out), *in)) continue;
    if (out != in) *out = std::move(*in);
    ++out;
  }
  m_runs.erase(out, m_runs.end());
}

void Document::Replace(std::size_t from, std::size_t to, const RichText& inserted) {
  to = std::min(to, m_text.size());
  // A from beyond to collapses the range to an insertion at to.
  from = std::min(from, to);
  const auto marks = [](std::u16string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r')); };
  // Must be counted before the text changes, while the removed characters are still there.
  m_marks -= marks(std::u16string_view(m_text).substr(from, to - from));
  m_marks += marks(inserted.text);

  // With from at the end the clamped range is empty, so there is nothing to remove or shift.
  if (from == m_text.size()) {  // appending: only the new runs are touched
    m_text += inserted.text;
    for (const Run& run : inserted.runs) {
      if (!m_runs.empty() && Joins(m_runs.back(), run)) continue;
      m_runs.push_back({from + run.start, run.format, run.object});
    }
    return;
  }
  // After both splits, the runs starting in [from, to) cover exactly the removed text and can be
  // erased whole.
  SplitAt(from);
  SplitAt(to);
  const auto first = std::lower_bound(m_runs.begin(), m_runs.end(), from, [](const Run& run, std::size_t at) { return run.start < at; });
  const auto last = std::lower_bound(first, m_runs.end(), to, [](const Run& run, std::size_t at) { return run.start < at; });
  // Signed, because the text may shrink. Replacing [3, 5) with four characters gives 2, so a run
  // at 5 moves to 7.
  const std::ptrdiff_t delta = static_cast<std::ptrdiff_t>(inserted.text.size()) - static_cast<std::ptrdiff_t>(to - from);
  auto tail = m_runs.erase(first, last);
  for (auto it = tail; it != m_runs.end(); ++it) it->start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(it->start) + delta);
  std::vector<Run> added;
  for (const Run& run : inserted.runs) added.push_back({from + run.start, run.format, run.object});
  m_runs.insert(tail, added.begin(), added.end());
  m_text.replace(from, to - from, inserted.text);
  // A run left empty by the removal starts where the next one does; keep only the last.
  auto out = m_runs.begin();
  for (auto in = m_runs.begin(); in != m_runs.end(); ++in) {
    if (std::next(in) != m_runs.end() && std::next(in)->start == in->start) continue;
    if (in->start >= m_text.size()) continue;
    if (out != in) *out = std::move(*in);
    ++out;
  }
  m_runs.erase(out, m_runs.end());
  // The first run must cover the text from its first character.
  if (!m_runs.empty()) m_runs.front().start = 0;
  Merge();
}

void Document::ApplyFormat(std::size_t from, std::size_t to, const CharFormat& format, DWORD mask) {
  to = std::min(to, m_text.size());
  if (from >= to) return;
  SplitAt(from);
  SplitAt(to);
  // Formatting [3, 6) of a single ten-character run splits it at 3 and 6, and only the middle run
  // is changed.
  for (std::size_t i = RunIndexAt(from); i < m_runs.size() && m_runs[i].start < to; ++i) MergeFormat(m_runs[i].format, format, mask);
  Merge();
}

}  // namespace ombrix::controls::rich
