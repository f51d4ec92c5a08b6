/*
 * Turns one key's worth of editing into a change of a value and two byte offsets, the anchor and
 * the caret. The helpers find character and line bounds; the public functions move or set the
 * offsets by them, and those that change the text go through EraseSelection. They take both
 * offsets as lying at characters' starts, so KeepCaretInValue has to run first when the value came
 * from elsewhere.
 */
#include "host/page/text_field_editing.h"

#include <algorithm>

namespace ombrix::host::page {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// An offset past the end becomes the end, which counts as a start.
std::size_t CharacterStartAtOrBefore(const std::string& value, std::size_t at) {
  at = std::min(at, value.size());
  while (at > 0 && at < value.size() && IsContinuation(value[at])) --at;
  return at;
}

std::size_t PreviousCharacter(const std::string& value, std::size_t at) {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(value[at])) --at;
  return at;
}

std::size_t NextCharacter(const std::string& value, std::size_t at) {
  if (at >= value.size()) return value.size();
  ++at;
  while (at < value.size() && IsContinuation(value[at])) ++at;
  return at;
}

// The search starts before the caret, so a newline right at it ends this line rather than starting
// it: in "ab\ncd" a caret at 2 gives 0, one at 4 gives 3.
std::size_t LineStart(const std::string& value, std::size_t at) {
  const std::size_t newline = at == 0 ? std::string::npos : value.rfind('\n', at - 1);
  return newline == std::string::npos ? 0 : newline + 1;
}

std::size_t LineEnd(const std::string& value, std::size_t at) { return std::min(value.find('\n', at), value.size()); }

std::size_t MovedCaret(const FieldText& field, CaretMove move, bool extend) {
  const bool collapsing = !extend && field.anchor != field.caret;
  switch (move) {
    case CaretMove::Left: return collapsing ? field.selectionStart() : PreviousCharacter(field.value, field.caret);
    case CaretMove::Right: return collapsing ? field.selectionEnd() : NextCharacter(field.value, field.caret);
    case CaretMove::LineStart: return LineStart(field.value, field.caret);
    case CaretMove::LineEnd: return LineEnd(field.value, field.caret);
  }
  return field.caret;
}

bool EraseSelection(FieldText& field) {
  if (field.anchor == field.caret) return false;
  const std::size_t start = field.selectionStart();
  field.value.erase(start, field.selectionEnd() - start);
  field.anchor = field.caret = start;
  return true;
}

}  // namespace

void KeepCaretInValue(FieldText& field) {
  field.anchor = CharacterStartAtOrBefore(field.value, field.anchor);
  field.caret = CharacterStartAtOrBefore(field.value, field.caret);
}

void MoveCaret(FieldText& field, CaretMove move, bool extend) {
  field.caret = MovedCaret(field, move, extend);
  if (!extend) field.anchor = field.caret;
}

void SelectAll(FieldText& field) {
  field.anchor = 0;
  field.caret = field.value.size();
}

void InsertAtCaret(FieldText& field, std::string_view text) {
  EraseSelection(field);
  field.value.insert(field.caret, text);
  field.caret += text.size();
  field.anchor = field.caret;
}

bool EraseBeforeCaret(FieldText& field) {
  // Selects the character to be erased and lets EraseSelection take it. At the start of the value
  // nothing is selected, so the answer is false.
  if (field.anchor == field.caret) field.anchor = PreviousCharacter(field.value, field.caret);
  return EraseSelection(field);
}

bool EraseAfterCaret(FieldText& field) {
  if (field.anchor == field.caret) field.anchor = NextCharacter(field.value, field.caret);
  return EraseSelection(field);
}

}  // namespace ombrix::host::page
