// Reading and writing the little-endian parts of dialog and menu templates, bounds-checked.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/template_name.h"

namespace ombrix::resources {

// Reads front to back with a failure flag that stays set: nothing makes m_ok true again, so a
// caller can read a whole structure and check Ok once at the end. Values from failed reads are
// zero or empty.
class TemplateReader {
 public:
  explicit TemplateReader(std::span<const BYTE> data) : m_data(data) {}

  bool Ok() const { return m_ok; }
  std::size_t Offset() const { return m_at; }
  bool AtEnd() const { return m_at >= m_data.size(); }

  template <class T>
  T Read() {
    T value{};
    if (m_at + sizeof value > m_data.size()) {
      m_ok = false;
      // Moving to the end makes later reads fail as well and ends loops that wait for AtEnd.
      m_at = m_data.size();
      return value;
    }
    std::memcpy(&value, m_data.data() + m_at, sizeof value);
    m_at += sizeof value;
    return value;
  }
  std::u16string ReadText() {
    std::u16string text;
    while (m_ok) {
      const auto c = Read<WORD>();
      // Text without a NUL before the end gives the units read so far, with Ok false.
      if (!m_ok || c == 0) break;
      text.push_back(c);
    }
    return text;
  }
  TemplateName ReadName() {
    const auto first = Read<WORD>();
    if (first == 0) return {};
    // The number follows the marker: the words 0xFFFF, 0x0081 give ordinal 129. A failed first
    // read yields 0 and so looks like an absent name, which only Ok tells apart.
    if (first == 0xFFFF) return {Read<WORD>(), {}};
    // The first unit is already consumed and has to be put back in front.
    std::u16string text(1, first);
    text += ReadText();
    return {std::nullopt, std::move(text)};
  }
  // Counts from the start of the span: with alignment 4, offset 5 becomes 8. The result may lie
  // past the end, where the next Read fails.
  void AlignTo(std::size_t alignment) { m_at = (m_at + alignment - 1) / alignment * alignment; }
  std::vector<BYTE> ReadBytes(std::size_t count) {
    if (m_at + count > m_data.size()) {
      m_ok = false;
      return {};
    }
    std::vector<BYTE> bytes(m_data.begin() + static_cast<std::ptrdiff_t>(m_at),
                            m_data.begin() + static_cast<std::ptrdiff_t>(m_at + count));
    m_at += count;
    return bytes;
  }

 private:
  std::span<const BYTE> m_data;
  std::size_t m_at = 0;
  bool m_ok = true;
};

// Produces what TemplateReader reads, provided that both align at the same places.
class TemplateWriter {
 public:
  template <class T>
  void Write(T value) {
    // Copies the value's bytes as they lie in memory, so the output is little-endian only on a
    // little-endian machine.
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    m_out.insert(m_out.end(), bytes, bytes + sizeof value);
  }
  void WriteText(std::u16string_view text) {
    for (char16_t c : text) Write<WORD>(c);
    Write<WORD>(0);
  }
  void WriteName(const TemplateName& name) {
    // The ordinal wins over any text. An absent name falls to WriteText and becomes a single zero
    // word.
    if (name.ordinal) {
      Write<WORD>(0xFFFF);
      Write<WORD>(*name.ordinal);
    } else {
      WriteText(name.text);
    }
  }
  void AlignTo(std::size_t alignment) {
    while (m_out.size() % alignment) m_out.push_back(0);
  }
  void WriteBytes(const std::vector<BYTE>& bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
  // Moves the buffer out, so it belongs after the last write.
  std::vector<BYTE> Take() { return std::move(m_out); }

 private:
  std::vector<BYTE> m_out;
};

}  // namespace ombrix::resources
