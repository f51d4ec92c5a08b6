/*
 * Decodes a dialog template from raw bytes into a DialogTemplate, for both the old and the
 * extended layout. ParseDialogTemplate reads the header, the optional font block and then the
 * items through one Reader, whose position moves forward with each field, so the order of the
 * reads is the format itself. A read that would pass the end fails, and that failure travels up as
 * nullopt, never as a half-filled dialog.
 */
#include "platform/controls/dialog_template.h"

#include <cstring>

namespace ombrix::controls {

namespace {

constexpr DWORD kSetFont = 0x40;     // DS_SETFONT
constexpr DWORD kShellFont = 0x48;   // DS_SHELLFONT: DS_SETFONT | DS_FIXEDSYS
constexpr std::size_t kMaxItems = 1024;

// A cursor over borrowed bytes, which must outlive it.
class Reader {
 public:
  Reader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  template <typename T>
  bool read(T& value) {
    // Alignment can push m_at past the end, as from 10 to 12 in 10 bytes. Testing that first keeps
    // the unsigned subtraction from wrapping to a huge remainder.
    if (m_at > m_size || m_size - m_at < sizeof(T)) return false;
    std::memcpy(&value, m_data + m_at, sizeof(T));
    m_at += sizeof(T);
    return true;
  }
  // Reads up to and including the zero unit; data that ends before it is a failure.
  bool text(std::u16string& value) {
    value.clear();
    for (WORD unit = 0; read(unit);) {
      if (!unit) return true;
      value += static_cast<char16_t>(unit);
    }
    return false;
  }
  // A first word of 0xFFFF announces a number, 0 means nothing is given, and any other word is
  // already the first letter of a name, so it is kept.
  bool nameOrOrdinal(NameOrOrdinal& value) {
    WORD first = 0;
    if (!read(first)) return false;
    if (first == 0xFFFF) return read(value.ordinal);
    if (first == 0) return true;
    value.name = static_cast<char16_t>(first);
    std::u16string rest;
    if (!text(rest)) return false;
    value.name += rest;
    return true;
  }
  bool bytes(std::vector<BYTE>& out, std::size_t count) {
    if (m_at > m_size || m_size - m_at < count) return false;
    out.assign(m_data + m_at, m_data + m_at + count);
    m_at += count;
    return true;
  }
  // Rounds the offset from the start of the data up to a multiple of 4: 5 becomes 8, and 8 stays
  // 8.
  void alignDword() { m_at = (m_at + 3) & ~static_cast<std::size_t>(3); }

 private:
  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

std::u16string PredefinedClass(WORD atom) {
  switch (atom) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return {};
  }
}

// The layouts differ in the order of the style fields and in the width of the id, a DWORD when
// extended and a WORD otherwise.
bool ReadItem(Reader& in, bool extended, DialogItemTemplate& item) {
  in.alignDword();
  bool ok = true;
  if (extended) {
    ok = in.read(item.helpId) && in.read(item.exStyle) && in.read(item.style);
  } else {
    ok = in.read(item.style) && in.read(item.exStyle);
  }
  ok = ok && in.read(item.x) && in.read(item.y) && in.read(item.cx) && in.read(item.cy);
  if (extended) {
    ok = ok && in.read(item.id);
  } else {
    WORD id = 0;
    ok = ok && in.read(id);
    item.id = id;
  }
  NameOrOrdinal className;
  ok = ok && in.nameOrOrdinal(className) && in.nameOrOrdinal(item.text);
  if (!ok) return false;
  item.className = className.isOrdinal() ? PredefinedClass(className.ordinal) : className.name;
  // An unknown class number arrives here as an empty name and fails the whole template.
  if (item.className.empty()) return false;
  WORD extra = 0;
  if (!in.read(extra)) return false;
  // The old layout counts the size word itself in the creation data.
  if (!extended && extra >= 2) extra = static_cast<WORD>(extra - 2);
  // An old-layout size of 6 has become 4 by now, the bytes that follow the size word.
  return in.bytes(item.creationData, extra);
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size) {
  if (!data) return std::nullopt;
  Reader in(static_cast<const BYTE*>(data), size);
  DialogTemplate dialog;
  WORD version = 0, signature = 0, count = 0;
  if (!in.read(version) || !in.read(signature)) return std::nullopt;
  // The old layout has no such marker: its first four bytes are the style, so they are read again
  // from the start.
  dialog.extended = version == 1 && signature == 0xFFFF;
  if (dialog.extended) {
    if (!in.read(dialog.helpId) || !in.read(dialog.exStyle) || !in.read(dialog.style)) return std::nullopt;
  } else {
    in = Reader(static_cast<const BYTE*>(data), size);
    if (!in.read(dialog.style) || !in.read(dialog.exStyle)) return std::nullopt;
  }
  if (!in.read(count) || !in.read(dialog.x) || !in.read(dialog.y) || !in.read(dialog.cx) || !in.read(dialog.cy) ||
      !in.nameOrOrdinal(dialog.menu) || !in.nameOrOrdinal(dialog.className) || !in.text(dialog.caption))
    return std::nullopt;
  // Refuses large counts before resize allocates the items.
  if (count > kMaxItems) return std::nullopt;
  // The font block sits between the caption and the items, so skipping or reading it wrongly would
  // shift each item.
  if ((dialog.style & kSetFont) || (dialog.style & kShellFont) == kShellFont) {
    dialog.hasFont = true;
    if (!in.read(dialog.pointSize)) return std::nullopt;
    if (dialog.extended) {
      BYTE italic = 0;
      if (!in.read(dialog.weight) || !in.read(italic) || !in.read(dialog.charSet)) return std::nullopt;
      dialog.italic = italic != 0;
    }
    if (!in.text(dialog.faceName)) return std::nullopt;
  }
  dialog.items.resize(count);
  for (auto& item : dialog.items)
    if (!ReadItem(in, dialog.extended, item)) return std::nullopt;
  return dialog;
}

}  // namespace ombrix::controls
