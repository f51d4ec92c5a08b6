/*
 * Builds the Source mode's JSON by reading the live controls. The error tree, the document list
 * and the source view each become one JSON value, and SourceModeJsonMembers joins them. Finding
 * the marked line moves the view's selection for a moment and then puts it back, so reading is not
 * free of side effects on the control.
 */
#include "addon/panel/source_mode_report.h"

#include <algorithm>

#include "platform/base/json_text.h"
#include "addon/panel/dialog_panel_info.h"
#include "platform/controls/rich_edit.h"
#include "platform/controls/tree_view.h"

namespace {

using ombrix::JsonString;

constexpr COLORREF kMarkedBackground = RGB(255, 255, 0);
// Includes the NUL, so a node shows at most 1023 characters.
constexpr int kNodeTextLimit = 1024;

std::u16string NodeText(const CTreeCtrl& tree, HTREEITEM item) {
  std::u16string text(kNodeTextLimit, u'\0');
  TVITEMW info;
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = text.data();
  info.cchTextMax = kNodeTextLimit;
  if (!tree.GetItem(&info)) return {};
  // The string still has its full buffer length here; this trims it to the text before the first
  // NUL.
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

// Covers two levels, the root items and their direct children; anything deeper is left out.
std::string ErrorTreeJson(const CTreeCtrl& tree) {
  std::string nodes;
  for (HTREEITEM node = tree.GetRootItem(); node; node = tree.GetNextSiblingItem(node)) {
    std::string children;
    for (HTREEITEM child = tree.GetChildItem(node); child; child = tree.GetNextSiblingItem(child))
      children += (children.empty() ? "" : ", ") + JsonString(NodeText(tree, child));
    nodes += (nodes.empty() ? "" : ", ") +
             ("{\"text\": " + JsonString(NodeText(tree, node)) + ", \"children\": [" + children + "]}");
  }
  return "[" + nodes + "]";
}

std::string DocumentsJson(const CComboBox& list) {
  std::string entries;
  for (int position = 0, count = list.GetCount(); position < count; ++position) {
    std::u16string text;
    list.GetLBText(position, text);
    entries += (entries.empty() ? "" : ", ") + JsonString(text);
  }
  return "[" + entries + "]";
}

// The format can be asked for only through the selection, so one character is selected here and
// stays selected; the caller must restore the old range. The mask bit tells that the background is
// known, and the auto effect means that the text has no colour of its own.
bool IsMarked(CRichEditCtrl& view, LONG position) {
  view.SetSel(position, position + 1);
  CHARFORMAT2W format;
  view.SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  return (format.dwMask & CFM_BACKCOLOR) && !(format.dwEffects & CFE_AUTOBACKCOLOR) &&
         format.crBackColor == kMarkedBackground;
}

// The control's text as its positions count it: a paragraph break is one character there,
// "\r\n" in the window text.
std::u16string PositionText(const CRichEditCtrl& control) {
  std::u16string text;
  control.GetWindowText(text);
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // For "a\r\nb" the result is "a\rb", which puts b at position 2, where the control counts it,
    // and not at 3.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
  }
  return out;
}

// The unwrapped line holding position: its number from 1 and its text without the break.
std::string LineJson(const CRichEditCtrl& lines, LONG position) {
  const LONG line = lines.LineFromChar(position);
  const std::u16string text = PositionText(lines);
  // Clamped at both ends: a negative line index becomes 0, and a start past the text would make
  // substr throw.
  const auto start = std::min(static_cast<std::size_t>(std::max(lines.LineIndex(static_cast<int>(line)), 0)), text.size());
  const auto end = std::min(text.find(u'\r', start), text.size());
  return "{\"line\": " + std::to_string(line + 1) + ", \"text\": " + JsonString(text.substr(start, end - start)) + "}";
}

std::string SourceJson(CRichEditCtrlPellix& view) {
  LONG start = 0, end = 0;
  view.GetSel(start, end);
  const bool marked = IsMarked(view, start);
  view.SetSel(start, end);
  if (!marked) return "null";
  // start is used unchanged in the shadow control, so both controls must hold the same text; only
  // their wrapping may differ.
  const CRichEditCtrl* shadow = view.Shadow();
  return LineJson(shadow ? *shadow : view, start);
}

}  // namespace

std::string SourceModeJsonMembers(CDialogPanelInfo& panel) {
  return "\"errorTree\": " + ErrorTreeJson(panel.ErrorTree()) + ", \"documents\": " +
         DocumentsJson(panel.DocumentList()) + ", \"source\": " + SourceJson(panel.SourceView());
}
