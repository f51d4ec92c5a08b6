/*
 * Feeds hand-made template bytes to ParseDialogTemplate and checks the fields that come back. Most
 * bytes come from DialogTemplateBuilder, which writes only the extended layout, so the old layout
 * is written out word by word in its own test. Parsing reports failure as an empty optional, which
 * is why tests assert the result before reading through it.
 */
#include "platform/base/dialog_template.h"

#include <gtest/gtest.h>

#include "tests/platform/controls/dialog_template_builder.h"

using ombrix::resources::ClassNameOf;
using ombrix::resources::ParseDialogTemplate;
using ombrix::test::ControlSpec;
using ombrix::test::DialogTemplateBuilder;

namespace {

// Mixes the forms an item can take: class by number and by name, text as a string, empty, and as
// an ordinal. The tests address the items by their position here.
std::vector<BYTE> OptionsPage() {
  return DialogTemplateBuilder(0x40000000 | 0x00C00000, 0, 0, 235, 124, u"Options")
      .add({{}, 0x80, u"Debugger", 0, 227, 0x50000007, 2, 6, 229, 105})
      .add({{}, 0x80, u"Disable Javascript Debugger", 0, 4014, 0x50010003, 8, 23, 130, 10})
      .add({{}, 0x82, u"", 0, 0xFFFFFFFF, 0x50000000, 9, 39, 215, 66})
      .add({u"SysTreeView32", 0, u"", 0, 4007, 0x50010000, 1, 2, 3, 4})
      .add({{}, 0x82, {}, 226, 4017, 0x5000000E, 7, 7, 177, 31})
      .build();
}

// The separate size lets a test present only the front part of valid data.
std::optional<ombrix::resources::DialogTemplate> Parse(const std::vector<BYTE>& data, std::size_t size) {
  return ParseDialogTemplate(std::span(data.data(), size));
}

std::optional<ombrix::resources::DialogTemplate> Parse(const std::vector<BYTE>& data) { return Parse(data, data.size()); }

}  // namespace

TEST(DialogTemplate, ReadsTheDialogAndItsControls) {
  const auto data = OptionsPage();
  auto dialog = Parse(data);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->cx, 235);
  EXPECT_EQ(dialog->cy, 124);
  EXPECT_EQ(dialog->title, u"Options");
  ASSERT_TRUE(dialog->font);
  EXPECT_EQ(dialog->font->typeface, u"MS Shell Dlg");
  EXPECT_EQ(dialog->font->pointSize, 8);
  EXPECT_EQ(dialog->font->weight, 400);
  // The items are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(dialog->items.size(), 5u);
  EXPECT_EQ(ClassNameOf(dialog->items[0].windowClass), u"Button");
  EXPECT_EQ(dialog->items[0].title.text, u"Debugger");
  EXPECT_EQ(dialog->items[1].id, 4014u);
  EXPECT_EQ(dialog->items[1].style, 0x50010003u);
  EXPECT_EQ(dialog->items[1].x, 8);
  EXPECT_EQ(dialog->items[1].cy, 10);
  EXPECT_EQ(ClassNameOf(dialog->items[2].windowClass), u"Static");
  EXPECT_EQ(dialog->items[2].id, 0xFFFFFFFFu);
  EXPECT_EQ(ClassNameOf(dialog->items[3].windowClass), u"SysTreeView32");
  EXPECT_EQ(dialog->items[4].title.ordinal, 226) << "a picture names its bitmap by number";
}

TEST(DialogTemplate, RefusesTruncatedData) {
  const auto data = OptionsPage();
  // Steps of 5 cut at odd and even offsets, so the data ends inside a word as well as between
  // words. The full size is never reached, so each cut must fail.
  for (std::size_t cut = 0; cut < data.size(); cut += 5)
    EXPECT_FALSE(Parse(data, cut)) << cut;
  // An unknown class number is no parse error: the item is kept, and only the lookup of its class
  // name comes back empty.
  auto unknownAtom = DialogTemplateBuilder(0, 0, 0, 10, 10, u"x").add({{}, 0x99, u"", 0, 1, 0}).build();
  const auto parsed = Parse(unknownAtom);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(ClassNameOf(parsed->items[0].windowClass), u"") << "an unknown class number names no class";
}

TEST(DialogTemplate, ReadsTheOldLayoutToo) {
  // DLGTEMPLATE: style, exStyle, count, rectangle, menu, class, caption; one button item.
  std::vector<BYTE> out;
  auto word = [&](WORD w) {
    out.push_back(static_cast<BYTE>(w & 0xFF));
    out.push_back(static_cast<BYTE>(w >> 8));
  };
  // Low word first, so these two make the style 0x80000000. The second word is not 0xFFFF, so the
  // data is not taken for the extended layout.
  word(0x0000);
  word(0x8000);  // WS_POPUP
  word(0);
  word(0);
  word(1);
  for (WORD v : {1, 2, 30, 40}) word(v);
  word(0);
  word(0);
  word(u'T');
  word(0);
  while (out.size() % 4) out.push_back(0);
  // Here an item begins with its style, ahead of the extended style; 0x0001 and 0x5000 make
  // 0x50000001.
  word(1);
  word(0x5000);
  word(0);
  word(0);
  for (WORD v : {5, 6, 7, 8}) word(v);
  // The id is a single word in this layout, where the extended one uses two.
  word(12);
  word(0xFFFF);
  word(0x80);
  word(u'O');
  word(u'K');
  word(0);
  word(0);
  auto dialog = Parse(out);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->style, 0x80000000u);
  EXPECT_EQ(dialog->cy, 40);
  EXPECT_EQ(dialog->title, u"T");
  ASSERT_EQ(dialog->items.size(), 1u);
  EXPECT_EQ(dialog->items[0].id, 12u);
  EXPECT_EQ(ClassNameOf(dialog->items[0].windowClass), u"Button");
  EXPECT_EQ(dialog->items[0].title.text, u"OK");
  EXPECT_EQ(dialog->items[0].style, 0x50000001u);
}
