/*
 * Converts between binary menu templates and a tree of items, recursing one call per submenu
 * level. The end mark never enters the tree: reading strips it and uses it to leave a level, and
 * writing derives it again from an item's position.
 */
#include "platform/base/menu_template.h"

#include "platform/base/template_bytes.h"

namespace ombrix::resources {

namespace {

constexpr int kMaximumDepth = 32;

bool ReadItems(TemplateReader& in, std::vector<MenuItemTemplate>& items, int depth) {
  // The top level is depth 0, so 33 levels are read and a deeper one fails the parse; this bounds
  // a recursion that the data controls.
  if (depth > kMaximumDepth) return false;
  for (;;) {
    MenuItemTemplate item;
    const auto flags = in.Read<WORD>();
    // A popup stores no id word, so reading one here would shift everything after it.
    if (!(flags & kMenuPopup)) item.id = in.Read<WORD>();
    item.text = in.ReadText();
    if (!in.Ok()) return false;
    item.flags = flags & ~kMenuEnd;
    if (flags & kMenuPopup) {
      if (!ReadItems(in, item.children, depth + 1)) return false;
    } else if (item.flags == 0 && item.id == 0 && item.text.empty()) {
      // A separator is stored as zeros, apart from a possible end mark; WriteItems writes the same
      // zeros back.
      item.flags = kMenuSeparator;
    }
    items.push_back(std::move(item));
    if (flags & kMenuEnd) return true;
  }
}

void WriteItems(TemplateWriter& out, const std::vector<MenuItemTemplate>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    const WORD end = i + 1 == items.size() ? kMenuEnd : 0;
    if (item.flags & kMenuSeparator) {
      out.Write<WORD>(end);
      out.Write<WORD>(0);
      out.WriteText(u"");
      continue;
    }
    const bool popup = (item.flags & kMenuPopup) || !item.children.empty();
    out.Write<WORD>(static_cast<WORD>(item.flags | (popup ? kMenuPopup : 0) | end));
    if (!popup) out.Write<WORD>(item.id);
    out.WriteText(item.text);
    if (popup) {
      // An empty submenu still needs one item to end its level.
      if (item.children.empty())
        WriteItems(out, {MenuItemTemplate{kMenuSeparator, 0, {}, {}}});
      else
        WriteItems(out, item.children);
    }
  }
}

}  // namespace

std::optional<MenuTemplate> ParseMenuTemplate(std::span<const BYTE> data) {
  TemplateReader in(data);
  const auto version = in.Read<WORD>();
  const auto headerSize = in.Read<WORD>();
  if (!in.Ok() || version != 0) return std::nullopt;
  in.ReadBytes(headerSize);
  MenuTemplate menu;
  // Data that ends after the header is a menu without items, not a failure.
  if (in.AtEnd()) return menu;
  if (!ReadItems(in, menu.items, 0)) return std::nullopt;
  return menu;
}

std::vector<BYTE> EncodeMenuTemplate(const MenuTemplate& menu) {
  TemplateWriter out;
  out.Write<WORD>(0);
  out.Write<WORD>(0);
  WriteItems(out, menu.items);
  return out.Take();
}

}  // namespace ombrix::resources
