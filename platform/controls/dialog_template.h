// Reading of dialog templates in the resource layouts DLGTEMPLATE and DLGTEMPLATEEX: the
// dialog's styles, position and size in dialog units, caption, class, menu and font, and
// each control's class (by name or by the predefined atoms), text, id, styles and size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace ombrix::controls {

// A name or a number, as templates give menus, classes and control texts.
struct NameOrOrdinal {
  std::u16string name;
  WORD ordinal = 0;
  bool isOrdinal() const { return ordinal != 0; }
  bool empty() const { return name.empty() && ordinal == 0; }
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::u16string className;  // predefined atoms become their names ("Button", "Edit", ...)
  NameOrOrdinal text;
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal className;
  std::u16string caption;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  bool italic = false;
  BYTE charSet = 0;
  std::u16string faceName;
  std::vector<DialogItemTemplate> items;
};

// nullopt when the data is malformed or ends early.
std::optional<DialogTemplate> ParseDialogTemplate(const void* data, std::size_t size);

}  // namespace ombrix::controls
