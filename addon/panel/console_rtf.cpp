/*
 * Builds the console's RTF pieces by joining strings. Each builder starts with the header, whose
 * outer group is still open, adds control words and escaped text, and closes the group with
 * kPieceEnd. The level table supplies the prefix of a body and, separately, the icon.
 */
#include "addon/panel/console_rtf.h"

#include <string>

// The empty first entry makes \cf0 the default colour; after it come 1 black, 2 grey, 3 green, 4
// blue and 5 red.
const char16_t kConsoleRtfHeader[] =
    u"{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red153\\green153\\blue153;\\red0\\green204\\blue51;"
    u"\\red0\\green0\\blue255;\\red255\\green0\\blue0;}";

namespace {

constexpr char16_t kPieceEnd[] = u"\\par}";
constexpr unsigned kInfoIcon = 4015;

struct LevelLook {
  unsigned icon;
  const char16_t* prefix;
};

// Levels 1 to 9; level 9's body comes from the highlighter, so it has no prefix.
constexpr LevelLook kLevels[] = {
    {4016, u"\\cf0"},      {4017, u"\\cf0"},      {4015, u"\\cf4"}, {4013, u"\\cf5"}, {4014, u"\\cf5 \\b "},
    {4021, u"\\cf5 \\b "}, {4018, u"\\cf0"},      {4019, u"\\cf0"}, {4020, u""},
};

const LevelLook* LookOf(int level) {
  // Level 1 is at index 0 and level 9 at index 8; 0 or 10 gives null, and the callers then use no
  // prefix or the info icon.
  if (level < 1 || level > static_cast<int>(std::size(kLevels))) return nullptr;
  return &kLevels[level - 1];
}

std::u16string Number(int number) {
  const std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string ConsoleSeparator(int viewLength) { return viewLength > 0 ? u"\\par" : u""; }

std::u16string EscapeConsoleText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'\\':
      case u'{':
      case u'}':
        out += u'\\';
        out += c;
        break;
      case u'\n':
        out += u"\\par ";
        break;
      // The line feed alone makes the break, so a CRLF pair yields one \par, not two.
      case u'\r':
        break;
      default:
        if (c <= 255) {
          out += c;
        } else {
          out += u"\\u" + Number(c) + u"?";
        }
    }
  }
  return out;
}

std::u16string EvaluationPairRtf(int viewLength, int number, const std::u16string& expression,
                                 const std::u16string& result) {
  const std::u16string n = Number(number);
  return kConsoleRtfHeader + ConsoleSeparator(viewLength) + u"\\cf3 In [" + n + u"]=\\cf2 \\par     " +
         EscapeConsoleText(expression) + u"\\par \\cf5 Out[" + n + u"]=\\cf1\\par     " + EscapeConsoleText(result) +
         kPieceEnd;
}

std::u16string ConsoleHeadingRtf(int viewLength, int number) {
  return kConsoleRtfHeader + ConsoleSeparator(viewLength) + u"\\cf4 Console [" + Number(number) + u"]=\\cf2      " +
         kPieceEnd;
}

std::u16string ConsoleBodyRtf(int level, const std::u16string& text) {
  const LevelLook* look = LookOf(level);
  // The space ends the prefix's last control word; without it, \cf4 followed by the text 12 would
  // be read as \cf412.
  return kConsoleRtfHeader + std::u16string(look ? look->prefix : u"") + u" " + EscapeConsoleText(text) + kPieceEnd;
}

unsigned ConsoleLevelIcon(int level) {
  const LevelLook* look = LookOf(level);
  return look ? look->icon : kInfoIcon;
}
