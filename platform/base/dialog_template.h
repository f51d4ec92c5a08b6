// Dialog templates (RT_DIALOG resources) in their documented binary forms, and the structure
// the dialog manager reads them into. The resource compiler writes the extended form
// (DLGTEMPLATEEX, signature 0xFFFF); the parser reads both that and the classic DLGTEMPLATE.
// Coordinates are dialog units.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/template_name.h"

namespace ombrix::resources {

// DS_SETFONT: the template carries a font.
inline constexpr DWORD kSetFontStyle = 0x40;

// Window classes that templates name by number.
inline constexpr WORD kButtonClass = 0x80;
inline constexpr WORD kEditClass = 0x81;
inline constexpr WORD kStaticClass = 0x82;
inline constexpr WORD kListBoxClass = 0x83;
inline constexpr WORD kScrollBarClass = 0x84;
inline constexpr WORD kComboBoxClass = 0x85;

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName windowClass;
  TemplateName title;  // a text, or a number (the resource id of an icon or bitmap)
  std::vector<BYTE> creationData;
};

struct DialogFont {
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string typeface;
};

struct DialogTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  std::u16string title;
  std::optional<DialogFont> font;  // present exactly when the style has DS_SETFONT (kSetFontStyle)
  std::vector<DialogItemTemplate> items;
};

// Nothing when the data is cut short or malformed.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> data);
// The extended form; DS_SETFONT is set when a font is given.
std::vector<BYTE> EncodeDialogTemplate(const DialogTemplate& dialog);
// "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" for the numbered classes,
// otherwise the class's text.
std::u16string ClassNameOf(const TemplateName& windowClass);

}  // namespace ombrix::resources
