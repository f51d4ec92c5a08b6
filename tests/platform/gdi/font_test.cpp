/*
 * Checks how a font request turns into a real font: which family a face name maps to, what the
 * metrics and text widths come to, and what GetObjectW hands back. Text is measured, not painted,
 * so a 4 by 4 canvas is enough to supply a device context. The canvas is declared before the
 * SelectedFont, so the context still exists when the font is deselected.
 */
#include "platform/gdi/font.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/objects.h"
#include "tests/platform/gdi/memory_canvas.h"

using ombrix::test::MemoryCanvas;

namespace {

// Takes over the font it is given. The destructor first puts the old font back and then deletes
// its own, so the context is not left holding a deleted font.
class SelectedFont {
 public:
  SelectedFont(HDC dc, HFONT font) : m_dc(dc), m_font(font), m_old(SelectObject(dc, font)) {}
  ~SelectedFont() {
    SelectObject(m_dc, m_old);
    DeleteObject(m_font);
  }

 private:
  HDC m_dc;
  HFONT m_font;
  HGDIOBJ m_old;
};

// A negative height asks for the em height, a positive one for the whole cell; 0 leaves the other
// attributes at their defaults.
HFONT Font(const char16_t* face, int height, int weight = FW_NORMAL) {
  return CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

int Width(HDC dc, const std::u16string& text) {
  SIZE size;
  EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size));
  return size.cx;
}

}  // namespace

TEST(FontMapping, FamiliesOfTheAddOnMapToLiberationFonts) {
  struct Case {
    const char16_t* face;
    const char* family;
  };
  for (auto [face, family] : {Case{u"Courier New", "Liberation Mono"}, Case{u"MS Shell Dlg", "Liberation Sans"},
                              Case{u"MS Shell Dlg 2", "Liberation Sans"}, Case{u"tahoma", "Liberation Sans"},
                              Case{u"Arial", "Liberation Sans"}, Case{u"Segoe UI", "Liberation Sans"},
                              Case{u"Times New Roman", "Liberation Serif"}, Case{u"", "Liberation Sans"}})
    EXPECT_EQ(ombrix::gdi::MapFamily(face), family) << std::string(family);
}

TEST(FontMetrics, CharacterHeightGivesTheEmAndCellHeightTheCell) {
  MemoryCanvas canvas(4, 4);
  {
    SelectedFont font(canvas.dc(), Font(u"Courier New", -14));
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 14);
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a fixed-pitch font clears the bit";
    EXPECT_EQ(Width(canvas.dc(), u"iiii"), Width(canvas.dc(), u"WWWW"));
    EXPECT_EQ(Width(canvas.dc(), u"abcdefghij"), 10 * Width(canvas.dc(), u"x"));
    EXPECT_GT(tm.tmAveCharWidth, 0);
  }
  {
    SelectedFont font(canvas.dc(), Font(u"Arial", 20));
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    // The constant's name is the reverse of its meaning: a set bit says the pitch varies.
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    EXPECT_LT(Width(canvas.dc(), u"iiii"), Width(canvas.dc(), u"WWWW"));
  }
}

TEST(FontMetrics, ShellDialogFontHasTheClassicDialogSize) {
  MemoryCanvas canvas(4, 4);
  SelectedFont font(canvas.dc(), Font(u"MS Shell Dlg", -11));
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(canvas.dc(), &tm));
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 14);
  const std::u16string alphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // There are 52 letters: dividing by 26 gives twice the average width, and adding 1 before
  // halving rounds it. A width of 286 gives 11, then 12 / 2 = 6 for a true average of 5.5.
  const int average = (Width(canvas.dc(), alphabet) / 26 + 1) / 2;
  EXPECT_GE(average, 5);
  EXPECT_LE(average, 7);
}

TEST(FontMetrics, BoldIsWiderAndExtentsAccumulate) {
  MemoryCanvas canvas(4, 4);
  int normal = 0;
  {
    SelectedFont font(canvas.dc(), Font(u"Tahoma", -13));
    normal = Width(canvas.dc(), u"Console Source");
    int fit = 0;
    int extents[5] = {};
    SIZE size;
    // The limit is exactly the width of abc, so a character that just reaches it still fits. The
    // running widths go on beyond the fit to the fifth letter.
    ASSERT_TRUE(GetTextExtentExPointW(canvas.dc(), u"abcde", 5, Width(canvas.dc(), u"abc"), &fit, extents, &size));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(extents[2], Width(canvas.dc(), u"abc"));
    EXPECT_EQ(extents[4], size.cx);
    EXPECT_EQ(Width(canvas.dc(), u""), 0);
    WCHAR face[LF_FACESIZE];
    GetTextFaceW(canvas.dc(), LF_FACESIZE, face);
    // The name asked for comes back, not that of the Liberation font used in its place.
    EXPECT_EQ(std::u16string(face), u"Tahoma");
  }
  SelectedFont bold(canvas.dc(), Font(u"Tahoma", -13, FW_BOLD));
  EXPECT_GT(Width(canvas.dc(), u"Console Source"), normal);
}

TEST(FontObjects, KeepTheirLogicalDescription) {
  LOGFONTW in;
  in.lfHeight = -14;
  in.lfWeight = FW_BOLD;
  in.lfUnderline = 1;
  std::u16string face = u"Courier New";
  face.copy(in.lfFaceName, face.size());
  HFONT font = CreateFontIndirectW(&in);
  LOGFONTW out;
  // The request comes back as it was made, with the sign of the height, not the measures of the
  // mapped font.
  ASSERT_EQ(GetObjectW(font, sizeof(out), &out), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(out.lfHeight, -14);
  EXPECT_EQ(out.lfWeight, FW_BOLD);
  EXPECT_EQ(out.lfUnderline, 1);
  EXPECT_EQ(std::u16string(out.lfFaceName), face);
  DeleteObject(font);
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
}
