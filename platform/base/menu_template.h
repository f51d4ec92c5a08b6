// Menu templates (RT_MENU resources) in their documented binary form (a header of two zero
// words, then items: flags, the id unless MF_POPUP, the text; MF_END marks each level's last
// item), and the tree the menu code reads them into.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::resources {

// The MF_* values that templates use.
inline constexpr WORD kMenuGrayed = 0x1;       // MF_GRAYED
inline constexpr WORD kMenuDisabled = 0x2;     // MF_DISABLED
inline constexpr WORD kMenuChecked = 0x8;      // MF_CHECKED
inline constexpr WORD kMenuPopup = 0x10;       // MF_POPUP
inline constexpr WORD kMenuBarBreak = 0x20;    // MF_MENUBARBREAK
inline constexpr WORD kMenuBreak = 0x40;       // MF_MENUBREAK
inline constexpr WORD kMenuEnd = 0x80;         // MF_END
inline constexpr WORD kMenuSeparator = 0x800;  // MF_SEPARATOR
inline constexpr WORD kMenuHelp = 0x4000;      // MF_HELP

struct MenuItemTemplate {
  // MF_* flags without MF_END; MF_POPUP for a submenu, MF_SEPARATOR for a separator.
  WORD flags = 0;
  WORD id = 0;
  std::u16string text;
  std::vector<MenuItemTemplate> children;
};

struct MenuTemplate {
  std::vector<MenuItemTemplate> items;
};

// Nothing when the data is cut short, malformed or nested too deeply.
std::optional<MenuTemplate> ParseMenuTemplate(std::span<const BYTE> data);
std::vector<BYTE> EncodeMenuTemplate(const MenuTemplate& menu);

}  // namespace ombrix::resources
