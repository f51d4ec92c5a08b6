#include <cstring>

#include "platform/controls/menu.h"

namespace {

// Reads a standard MENU template: items of {WORD flags, [WORD id unless MF_POPUP], text},
// each level ending at the item with MF_END.
class TemplateReader {
 public:
  TemplateReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  bool word(WORD& value) {
    if (m_at > m_size || m_size - m_at < 2) return false;
    std::memcpy(&value, m_data + m_at, 2);
    m_at += 2;
    return true;
  }
  bool text(std::u16string& value) {
    value.clear();
    for (WORD unit = 0; word(unit);) {
      if (!unit) return true;
      value += static_cast<char16_t>(unit);
    }
    return false;
  }
  bool skip(std::size_t bytes) {
    if (bytes > m_size - m_at) return false;
    m_at += bytes;
    return true;
  }

 private:
  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

constexpr int kMaxDepth = 16;

bool ReadLevel(TemplateReader& in, HMENU menu, int depth) {
  if (depth > kMaxDepth) return false;
  for (;;) {
    WORD flags = 0, id = 0;
    std::u16string text;
    if (!in.word(flags)) return false;
    const bool popup = flags & MF_POPUP;
    if (!popup && !in.word(id)) return false;
    if (!in.text(text)) return false;
    const UINT itemFlags = flags & ~(MF_END | MF_POPUP);
    if (popup) {
      HMENU submenu = CreatePopupMenu();
      if (!ReadLevel(in, submenu, depth + 1)) {
        DestroyMenu(submenu);
        return false;
      }
      AppendMenuW(menu, itemFlags | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), text.c_str());
    } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, itemFlags, id, text.c_str());
    }
    if (flags & MF_END) return true;
  }
}

}  // namespace

namespace ombrix::controls {

HMENU LoadMenuFromTemplate(const void* menuTemplate, std::size_t size) {
  if (!menuTemplate) return nullptr;
  TemplateReader in(static_cast<const BYTE*>(menuTemplate), size);
  WORD version = 0, headerSize = 0;
  if (!in.word(version) || !in.word(headerSize) || version != 0 || !in.skip(headerSize)) return nullptr;
  HMENU menu = CreateMenu();
  if (!ReadLevel(in, menu, 0)) {
    DestroyMenu(menu);
    return nullptr;
  }
  return menu;
}

}  // namespace ombrix::controls

HMENU LoadMenuIndirectW(const void* menuTemplate) {
  // The caller vouches for the template; it is read until its last MF_END.
  return ombrix::controls::LoadMenuFromTemplate(menuTemplate, static_cast<std::size_t>(1) << 20);
}
