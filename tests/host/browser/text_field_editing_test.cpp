// A text field's value edited at its caret. Fields are written with the caret as '|' and, when
// a selection is made, its anchor as '^'.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/page/text_field_editing.h"

namespace {

using ombrix::host::page::CaretMove;
using ombrix::host::page::FieldText;

// Offsets count bytes of the value without its marks, so the mark that stands later gives up one
// for the earlier. In "a^bc|d" the marks stand at 1 and 4, which gives anchor 1 and caret 3; in
// "a|bc^d" it is caret 1 and anchor 3. The text needs exactly one '|', and without a '^' the
// anchor equals the caret.
FieldText Parse(std::string written) {
  FieldText field;
  const std::size_t caret = written.find('|');
  const std::size_t anchor = written.find('^');
  field.caret = caret - (anchor != std::string::npos && anchor < caret);
  field.anchor = anchor == std::string::npos ? field.caret : anchor - (caret < anchor);
  std::erase(written, '|');
  std::erase(written, '^');
  field.value = written;
  return field;
}

// The inverse of Parse. The mark with the larger offset goes in first, since inserting the smaller
// one first would shift the place of the other. A field without a selection gets no '^'.
std::string Written(const FieldText& field) {
  std::string written = field.value;
  const bool selection = field.anchor != field.caret;
  if (selection && field.anchor > field.caret) written.insert(field.anchor, "^");
  written.insert(field.caret, "|");
  if (selection && field.anchor < field.caret) written.insert(field.anchor, "^");
  return written;
}

using Edit = std::function<bool(FieldText&)>;

// Moves answer false because they leave the value alone, while the erasing edits below pass on
// what the editing function reports.
Edit Move(CaretMove move, bool extend = false) {
  return [=](FieldText& field) {
    MoveCaret(field, move, extend);
    return false;
  };
}
Edit Type(std::string text) {
  return [=](FieldText& field) {
    InsertAtCaret(field, text);
    return true;
  };
}
const Edit kBackspace = [](FieldText& field) { return EraseBeforeCaret(field); };
const Edit kDelete = [](FieldText& field) { return EraseAfterCaret(field); };
const Edit kSelectAll = [](FieldText& field) {
  SelectAll(field);
  return false;
};

struct Case {
  const char* what;
  const char* before;
  std::vector<Edit> edits;
  const char* after;
  bool changed;  // whether the last edit changed the value
};

// The edits run in order on one field, and the flag compared is that of the last. That is why the
// Home and End case expects false although its typing changed the value. Comparing the written
// form checks value, caret and anchor together.
TEST(TextFieldEditing, KeysEditAtTheCaret) {
  // In the first case the caret goes from 2 to 1, and typing b there gives "ab|cd". The characters
  // of several bytes take two, three and four bytes, and a move or an erase must take them whole.
  // In the last case Home stops at 3, just after the first line break, and End at 7, before the
  // second.
  const std::vector<Case> cases = {
      {"typing goes in at the caret", "ac|d", {Move(CaretMove::Left), Type("b")}, "ab|cd", true},
      {"Home and End go to the ends", "ab|c", {Move(CaretMove::LineStart), Type("x"), Move(CaretMove::LineEnd)}, "xabc|", false},
      {"Backspace takes the character before", "ab|c", {kBackspace}, "a|c", true},
      {"Delete the one after", "ab|c", {kDelete}, "ab|", true},
      {"at the start Backspace changes nothing", "|ab", {kBackspace}, "|ab", false},
      {"at the end Delete changes nothing", "ab|", {kDelete}, "ab|", false},
      {"the caret stops at the ends", "a|b", {Move(CaretMove::Right), Move(CaretMove::Right), Move(CaretMove::Right)}, "ab|", false},
      {"Shift extends a selection", "a|bcd", {Move(CaretMove::Right, true), Move(CaretMove::Right, true)}, "a^bc|d", false},
      {"typing replaces the selection", "a^bc|d", {Type("X")}, "aX|d", true},
      {"Backspace takes the selection", "a|bc^d", {kBackspace}, "a|d", true},
      {"Left collapses a selection to its start", "a^bc|d", {Move(CaretMove::Left)}, "a|bcd", false},
      {"Right to its end", "a|bc^d", {Move(CaretMove::Right)}, "abc|d", false},
      {"Shift+Home selects back to the start", "ab|c", {Move(CaretMove::LineStart, true)}, "|ab^c", false},
      {"all selected, typing replaces it", "a|bc", {kSelectAll, Type("z")}, "z|", true},
      {"a character of several bytes moves as one", "\xC3\xA9|\xE2\x82\xAC", {Move(CaretMove::Left), kDelete},
       "|\xE2\x82\xAC", true},
      {"and is erased as one", "a\xF0\x9F\x98\x80|", {kBackspace}, "a|", true},
      {"Home and End keep to the caret's line", "ab\ncd|e\nf", {Move(CaretMove::LineStart), Type(">"), Move(CaretMove::LineEnd)},
       "ab\n>cde|\nf", false},
  };
  for (const Case& c : cases) {
    FieldText field = Parse(c.before);
    bool changed = false;
    for (const Edit& edit : c.edits) changed = edit(field);
    EXPECT_EQ(Written(field), c.after) << c.what;
    EXPECT_EQ(changed, c.changed) << c.what;
  }
}

TEST(TextFieldEditing, ACaretLeftOutsideTheValueOrInsideACharacterComesBack) {
  // The value is three bytes long: a at 0 and the accented letter at 1 and 2. Anchor 2 falls
  // between that letter's bytes and goes back to 1; caret 9 lies past the end and comes back to 3.
  FieldText field{"a\xC3\xA9", 2, 9};
  KeepCaretInValue(field);
  EXPECT_EQ(field.anchor, 1u) << "inside the two bytes of the e: back to its start";
  EXPECT_EQ(field.caret, 3u) << "beyond a value that a script shortened: its end";
}

}  // namespace
