// Writes dialog templates in the DLGTEMPLATEEX layout, as the resource compiler does, for
// tests that build dialogs without a module.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::test {

// Class and text each have two forms, and a nonzero number wins over the string. Tests fill this
// by position, so the order of the members matters.
struct ControlSpec {
  std::u16string className;  // or empty with classAtom
  WORD classAtom = 0;
  std::u16string text;
  WORD textOrdinal = 0;
  DWORD id = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD exStyle = 0;
};

class DialogTemplateBuilder {
 public:
  DialogTemplateBuilder(DWORD style, short x, short y, short cx, short cy, std::u16string caption,
                        std::u16string face = u"MS Shell Dlg", WORD pointSize = 8)
      : m_style(style), m_x(x), m_y(y), m_cx(cx), m_cy(cy), m_caption(std::move(caption)), m_face(std::move(face)),
        m_pointSize(pointSize) {}

  // Controls are written in the order they are added, which also becomes their tab order.
  DialogTemplateBuilder& add(const ControlSpec& control) {
    m_controls.push_back(control);
    return *this;
  }

  std::vector<BYTE> build() const {
    std::vector<BYTE> out;
    // Low byte first, whatever the host: 0x1234 becomes 34 12.
    auto word = [&](WORD w) {
      out.push_back(static_cast<BYTE>(w & 0xFF));
      out.push_back(static_cast<BYTE>(w >> 8));
    };
    auto dword = [&](DWORD d) {
      word(static_cast<WORD>(d & 0xFFFF));
      word(static_cast<WORD>(d >> 16));
    };
    auto text = [&](const std::u16string& s) {
      for (char16_t c : s) word(c);
      word(0);
    };
    auto align = [&] {
      while (out.size() % 4) out.push_back(0);
    };
    // Version 1 followed by 0xFFFF marks the extended layout; a reader tells it from the old one
    // by these words.
    word(1);
    word(0xFFFF);
    dword(0);
    dword(0);
    // 0x40 is DS_SETFONT, which announces the font block below, so both depend on the same test of
    // m_face.
    dword(m_style | (m_face.empty() ? 0 : 0x40));
    word(static_cast<WORD>(m_controls.size()));
    for (short v : {m_x, m_y, m_cx, m_cy}) word(static_cast<WORD>(v));
    // Two empty entries: no menu and the default window class.
    word(0);
    word(0);
    text(m_caption);
    if (!m_face.empty()) {
      word(m_pointSize);
      word(400);
      out.push_back(0);
      out.push_back(1);
      text(m_face);
    }
    for (const auto& c : m_controls) {
      // Each item starts on a four byte boundary counted from the start of the template.
      align();
      dword(0);
      dword(c.exStyle);
      dword(c.style);
      for (short v : {c.x, c.y, c.cx, c.cy}) word(static_cast<WORD>(v));
      dword(c.id);
      if (c.classAtom) {
        // 0xFFFF says that a number follows in place of a string.
        word(0xFFFF);
        word(c.classAtom);
      } else {
        text(c.className);
      }
      if (c.textOrdinal) {
        word(0xFFFF);
        word(c.textOrdinal);
      } else {
        text(c.text);
      }
      // No creation data follows the item.
      word(0);
    }
    return out;
  }

 private:
  DWORD m_style;
  short m_x, m_y, m_cx, m_cy;
  std::u16string m_caption;
  std::u16string m_face;
  WORD m_pointSize;
  std::vector<ControlSpec> m_controls;
};

}  // namespace ombrix::test
