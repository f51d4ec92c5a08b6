#include "addon/format/source_highlighter_output.h"

#include <cassert>

namespace source_highlighter {
namespace {

// How far the string's length runs ahead of the cursor: large enough that extending is rare,
// small enough that the memory filled (where it is filled) stays in proportion to what is
// written.
constexpr std::size_t kStride = 64 * 1024;

}  // namespace

RtfOutput::RtfOutput(std::u16string& document, std::size_t limit) : BodyWriter(nullptr), m_document(document) {
  limit = std::max(limit, document.size());
  m_document.reserve(limit + kMaxStepLength);
  m_base = m_document.data();
  m_pos = m_base + m_document.size();
  m_limit = m_base + limit;
  Extend();
}

RtfOutput::~RtfOutput() { m_document.resize(std::size_t(m_pos - m_base)); }

void RtfOutput::Extend() {
  const std::size_t written = std::size_t(m_pos - m_base);
  const std::size_t most = std::size_t(m_limit - m_base) + kMaxStepLength;
  const std::size_t size = std::min(most, written + kStride);
  // Within the reserved capacity, so the characters do not move.
#if defined(__cpp_lib_string_resize_and_overwrite)
  // Each character past the cursor is written before anything reads it: no filling.
  m_document.resize_and_overwrite(size, [](WCHAR*, std::size_t count) { return count; });
#else
  m_document.resize(size);
#endif
  m_mark = std::min(m_limit, m_base + m_document.size() - kMaxStepLength);
}

bool RtfOutput::Widen(std::ptrdiff_t count) {
  if (m_limit - m_pos < count) return false;
  Extend();
  return Span() >= count;
}

bool RtfOutput::Settle(WCHAR* stepStart) {
  assert(m_pos <= m_base + m_document.size() && "a step wrote more than kMaxStepLength characters");
  if (m_pos < m_limit) {
    Extend();
    return true;
  }
  if (m_pos > m_limit) m_pos = stepStart;
  m_limit = m_mark = m_pos;
  return false;
}

}  // namespace source_highlighter
