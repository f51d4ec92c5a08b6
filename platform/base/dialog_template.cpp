/*
 * Turns binary dialog templates into DialogTemplate structures and back. The parser reads the
 * header, the optional font and then the items in one forward pass, with the form found in the
 * first two words deciding field order and widths throughout. The encoder writes the extended form
 * only, so a classic template that is parsed and encoded again changes form. It must keep the same
 * field order and alignment as the extended branches of the parser.
 */
#include "platform/base/dialog_template.h"

#include "platform/base/template_bytes.h"

namespace ombrix::resources {

namespace {

constexpr WORD kExtendedSignature = 0xFFFF;

// Each read moves the reader on, so the order of these statements is the order of the fields in
// the data.
void ReadPlacement(TemplateReader& in, SHORT& x, SHORT& y, SHORT& cx, SHORT& cy) {
  x = in.Read<SHORT>();
  y = in.Read<SHORT>();
  cx = in.Read<SHORT>();
  cy = in.Read<SHORT>();
}

DialogItemTemplate ReadItem(TemplateReader& in, bool extended) {
  DialogItemTemplate item;
  // Items start on four-byte boundaries counted in the template; without this step the padding
  // after the previous item would be read as fields.
  in.AlignTo(4);
  if (extended) {
    item.helpId = in.Read<DWORD>();
    item.exStyle = in.Read<DWORD>();
    item.style = in.Read<DWORD>();
  } else {
    item.style = in.Read<DWORD>();
    item.exStyle = in.Read<DWORD>();
  }
  ReadPlacement(in, item.x, item.y, item.cx, item.cy);
  item.id = extended ? in.Read<DWORD>() : in.Read<WORD>();
  item.windowClass = in.ReadName();
  item.title = in.ReadName();
  // A size word of 6 means four bytes of data in the classic form and six in the extended one; 0
  // means none in both.
  const auto extra = in.Read<WORD>();
  // The classic form counts the size word itself in its creation data.
  const std::size_t dataSize = !extended && extra >= 2 ? extra - 2u : extra;
  if (dataSize > 0) {
    if (extended) in.AlignTo(2);
    item.creationData = in.ReadBytes(dataSize);
  }
  return item;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const BYTE> data) {
  TemplateReader in(data);
  DialogTemplate dialog;
  const auto version = in.Read<WORD>();
  const auto signature = in.Read<WORD>();
  const bool extended = version == 1 && signature == kExtendedSignature;
  if (extended) {
    dialog.helpId = in.Read<DWORD>();
    dialog.exStyle = in.Read<DWORD>();
    dialog.style = in.Read<DWORD>();
  } else {
    // A classic template begins with its style, already read as two words: 0x0040 and 0x80C8 join
    // to 0x80C80040.
    dialog.style = static_cast<DWORD>(version) | (static_cast<DWORD>(signature) << 16);
    dialog.exStyle = in.Read<DWORD>();
  }
  const auto count = in.Read<WORD>();
  ReadPlacement(in, dialog.x, dialog.y, dialog.cx, dialog.cy);
  dialog.menu = in.ReadName();
  dialog.windowClass = in.ReadName();
  dialog.title = in.ReadText();
  if (dialog.style & kSetFontStyle) {
    DialogFont font;
    font.pointSize = in.Read<WORD>();
    if (extended) {
      font.weight = in.Read<WORD>();
      font.italic = in.Read<BYTE>();
      font.charset = in.Read<BYTE>();
    }
    font.typeface = in.ReadText();
    dialog.font = std::move(font);
  }
  // The count comes from the data, so the loop also stops at the first failed read rather than
  // adding empty items up to 65535.
  for (WORD i = 0; i < count && in.Ok(); ++i) dialog.items.push_back(ReadItem(in, extended));
  // The reads above go unchecked one by one; this single test discards the whole dialog if the
  // reader has failed.
  if (!in.Ok()) return std::nullopt;
  return dialog;
}

std::vector<BYTE> EncodeDialogTemplate(const DialogTemplate& dialog) {
  TemplateWriter out;
  // The font decides the style bit in both directions. The parser reads font fields exactly when
  // the bit is set, so a mismatch would shift everything after the title.
  const DWORD style = dialog.font ? dialog.style | kSetFontStyle : dialog.style & ~kSetFontStyle;
  out.Write<WORD>(1);
  out.Write<WORD>(kExtendedSignature);
  out.Write<DWORD>(dialog.helpId);
  out.Write<DWORD>(dialog.exStyle);
  out.Write<DWORD>(style);
  out.Write<WORD>(static_cast<WORD>(dialog.items.size()));
  for (SHORT v : {dialog.x, dialog.y, dialog.cx, dialog.cy}) out.Write<SHORT>(v);
  out.WriteName(dialog.menu);
  out.WriteName(dialog.windowClass);
  out.WriteText(dialog.title);
  if (dialog.font) {
    out.Write<WORD>(dialog.font->pointSize);
    out.Write<WORD>(dialog.font->weight);
    out.Write<BYTE>(dialog.font->italic);
    out.Write<BYTE>(dialog.font->charset);
    out.WriteText(dialog.font->typeface);
  }
  for (const auto& item : dialog.items) {
    out.AlignTo(4);
    out.Write<DWORD>(item.helpId);
    out.Write<DWORD>(item.exStyle);
    out.Write<DWORD>(item.style);
    for (SHORT v : {item.x, item.y, item.cx, item.cy}) out.Write<SHORT>(v);
    out.Write<DWORD>(item.id);
    out.WriteName(item.windowClass);
    out.WriteName(item.title);
    // The extended form's size covers the data alone, without the size word itself, as ReadItem
    // expects.
    out.Write<WORD>(static_cast<WORD>(item.creationData.size()));
    out.WriteBytes(item.creationData);
  }
  return out.Take();
}

std::u16string ClassNameOf(const TemplateName& windowClass) {
  if (!windowClass.ordinal) return windowClass.text;
  switch (*windowClass.ordinal) {
    case kButtonClass: return u"Button";
    case kEditClass: return u"Edit";
    case kStaticClass: return u"Static";
    case kListBoxClass: return u"ListBox";
    case kScrollBarClass: return u"ScrollBar";
    case kComboBoxClass: return u"ComboBox";
    // An unknown class number gives an empty name.
    default: return {};
  }
}

}  // namespace ombrix::resources
