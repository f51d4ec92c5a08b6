// Editing a text field's value at its caret, as a person does with the keys: the caret moves
// by characters (never inside one's UTF-8 bytes) or to the line's ends, Shift keeps the other
// end of the selection, typing replaces the selection, Backspace and Delete take the
// selection or the character before or after the caret.
//
// Thread: any; plain values.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::host::page {

struct FieldText {
  std::string value;        // UTF-8
  std::size_t anchor = 0;   // the selection's fixed end, a byte offset into value
  std::size_t caret = 0;    // its moving end, where typing goes

  std::size_t selectionStart() const { return anchor < caret ? anchor : caret; }
  std::size_t selectionEnd() const { return anchor < caret ? caret : anchor; }
};

enum class CaretMove { Left, Right, LineStart, LineEnd };

// Both ends within the value and at characters' starts (after a script changed the value).
void KeepCaretInValue(FieldText& field);
// A move of the caret; `extend` keeps the anchor (Shift held), else the selection collapses,
// Left and Right first to its side.
void MoveCaret(FieldText& field, CaretMove move, bool extend);
void SelectAll(FieldText& field);
// Replaces the selection by text and puts the caret after it.
void InsertAtCaret(FieldText& field, std::string_view text);
// Backspace (before) and Delete (after): true when the value changed.
bool EraseBeforeCaret(FieldText& field);
bool EraseAfterCaret(FieldText& field);

}  // namespace ombrix::host::page
