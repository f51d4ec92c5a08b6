// The names the highlighter colours: five ordered tables, and whether a whole word is an entry.
#pragma once

#include <span>
#include <string_view>

#include "addon/format/source_highlighter_text.h"
#include "platform/base/types.h"

namespace source_highlighter {

// Entries sorted ascending under the table's comparison (code units, or A-Z folded to a-z).
// A word is an entry when it equals one whole (entries hold no delimiter). The language's
// NameIndex answers the lookups of the formatters; these tables are its reference, asked only
// for words it cannot answer.
class KeywordTable {
 public:
  // Keeps a view of entries and copies none of them, so the array must outlive the table, as the
  // static arrays below do. Nothing here checks the order or looks for duplicates.
  constexpr KeywordTable(std::span<const std::u16string_view> entries, bool ignoreCase)
      : m_entries(entries), m_ignoreCase(ignoreCase) {}

  // Read by NameIndex when it builds its slots at compile time. It leaves out entries longer than
  // NameIndex::kLongest, such as "ScriptEngineBuildVersion" with its 24 characters, so those are
  // found only through Contains.
  constexpr std::span<const std::u16string_view> Entries() const { return m_entries; }
  // An index takes its case rule from its first table alone, so tables put into one index have to
  // give the same answer here.
  constexpr bool IgnoresCase() const { return m_ignoreCase; }
  // With case ignored, "MSGBOX" and "MsgBox" both become "msgbox"; otherwise each character stays
  // as it is.
  constexpr WCHAR Fold(WCHAR c) const { return m_ignoreCase ? FoldCase(c) : c; }

  // Whether the word of length characters at word equals an entry.
  constexpr bool Contains(const WCHAR* word, std::size_t length) const {
    // Goes through the entries one by one and does not use their order, so the cost grows with the
    // table, up to 100 comparisons for kVbsFunctions. NameIndex comes here only for a word too
    // long for its slots, or for one so near the end of the text that kLongest characters cannot
    // be read from its start.
    for (std::u16string_view entry : m_entries) {
      if (Equals(entry, word, length)) return true;
    }
    return false;
  }

 private:
  // Reads at most length characters of word, so the word needs no terminator and the delimiter
  // after it is not touched.
  constexpr bool Equals(std::u16string_view entry, const WCHAR* word, std::size_t length) const {
    // Rejects an entry before any character is read and keeps the loop inside both strings: for
    // the word "DateAdd" (7) the entry "Date" (4) fails here, though its four characters agree.
    if (entry.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
      // Folding the word alone would not do, as the VBScript entries are stored with capitals:
      // "dim" would not equal "Dim".
      if (Fold(word[i]) != Fold(entry[i])) return false;
    }
    return true;
  }

  std::span<const std::u16string_view> m_entries;
  bool m_ignoreCase;
};

namespace keyword_lists {

// A name added to this or another list needs at least two characters: NameIndex hashes the second
// one, which for a one-letter word in the text would be the delimiter. No name may stand twice
// within one language, even in different lists, because equal names want the same slot at every
// displacement, and the throw in NameIndex then stops the build.
inline constexpr std::u16string_view kJsKeywords[] = {
    u"break",    u"case",   u"catch",     u"continue", u"delete", u"do",     u"else",   u"false", u"finally", u"for",
    u"function", u"if",     u"in",        u"new",      u"null",   u"return", u"switch", u"this",  u"throw",   u"true",
    u"try",      u"typeof", u"undefined", u"valueof",  u"var",    u"void",   u"while",  u"with"};

inline constexpr std::u16string_view kJsFunctions[] = {u"alert", u"escape",     u"eval",     u"isNaN",
                                                       u"parse", u"parseFloat", u"parseInt", u"unescape"};

// Ordered by code unit, so capitals come first: "Object" stands before "document" because "O" is
// 0x4F and "d" is 0x64.
inline constexpr std::u16string_view kJsObjects[] = {u"Array",     u"Math",   u"Number",  u"Object",
                                                     u"document",  u"event",  u"history", u"location",
                                                     u"navigator", u"screen", u"window"};

// Matched with case folded, so "dim" and "DIM" both find "Dim". A second spelling that differs
// only in case would be a duplicate.
inline constexpr std::u16string_view kVbsKeywords[] = {
    u"And",      u"Call",   u"Case",      u"Class", u"Const",   u"Dim",           u"Do",     u"Each",
    u"Else",     u"Empty",  u"Erase",     u"Error", u"Execute", u"ExecuteGlobal", u"Exit",   u"Explicit",
    u"False",    u"For",    u"Function",  u"Get",   u"If",      u"Let",           u"Loop",   u"Mod",
    u"Next",     u"Not",    u"Nothing",   u"Null",  u"On",      u"Option",        u"Or",     u"Private",
    u"Property", u"Public", u"Randomize", u"ReDim", u"Rem",     u"Resume",        u"Select", u"Set",
    u"Stop",     u"Sub",    u"Then",      u"True",  u"Wend",    u"While",         u"With",   u"Xor"};

// The folded names decide the order: "InputBox" stands before "InStr" since "p" comes before "s",
// while by code unit the capital "S" would come first. A new name that fits the slots must also
// differ from the other VBScript names in its first, second, middle or last character or in its
// length. "Splat" would agree with "Split" in all five, and no displacement could part them.
inline constexpr std::u16string_view kVbsFunctions[] = {u"Abs",
                                                        u"Array",
                                                        u"Asc",
                                                        u"Atn",
                                                        u"CBool",
                                                        u"CByte",
                                                        u"CCur",
                                                        u"CDate",
                                                        u"CDbl",
                                                        u"Chr",
                                                        u"CInt",
                                                        u"CLng",
                                                        u"Conversions",
                                                        u"Cos",
                                                        u"CreateObject",
                                                        u"CSng",
                                                        u"CStr",
                                                        u"Date",
                                                        u"DateAdd",
                                                        u"DateDiff",
                                                        u"DatePart",
                                                        u"DateSerial",
                                                        u"DateValue",
                                                        u"Day",
                                                        u"Derived",
                                                        u"Escape",
                                                        u"Eval",
                                                        u"Exp",
                                                        u"Filter",
                                                        u"Fix",
                                                        u"FormatCurrency",
                                                        u"FormatDateTime",
                                                        u"FormatNumber",
                                                        u"FormatPercent",
                                                        u"GetLocale",
                                                        u"GetObject",
                                                        u"GetRef",
                                                        u"Hex",
                                                        u"Hour",
                                                        u"InputBox",
                                                        u"InStr",
                                                        u"InStrRev",
                                                        u"Int",
                                                        u"IsArray",
                                                        u"IsDate",
                                                        u"IsEmpty",
                                                        u"IsNull",
                                                        u"IsNumeric",
                                                        u"IsObject",
                                                        u"Join",
                                                        u"LBound",
                                                        u"LCase",
                                                        u"Left",
                                                        u"Len",
                                                        u"LoadPicture",
                                                        u"Log",
                                                        u"LTrim",
                                                        u"Math",
                                                        u"Maths",
                                                        u"Mid",
                                                        u"Minute",
                                                        u"Month",
                                                        u"MonthName",
                                                        u"MsgBox",
                                                        u"Now",
                                                        u"Oct",
                                                        u"Replace",
                                                        u"RGB",
                                                        u"Right",
                                                        u"Rnd",
                                                        u"Round",
                                                        u"RTrim",
                                                        u"ScriptEngine",
                                                        u"ScriptEngineBuildVersion",
                                                        u"ScriptEngineMajorVersion",
                                                        u"ScriptEngineMinorVersion",
                                                        u"Second",
                                                        u"SetLocale",
                                                        u"Sgn",
                                                        u"Sin",
                                                        u"Space",
                                                        u"Split",
                                                        u"Sqr",
                                                        u"StrComp",
                                                        u"String",
                                                        u"StrReverse",
                                                        u"Tan",
                                                        u"Time",
                                                        u"Timer",
                                                        u"TimeSerial",
                                                        u"TimeValue",
                                                        u"Trim",
                                                        u"TypeName",
                                                        u"UBound",
                                                        u"UCase",
                                                        u"Unescape",
                                                        u"VarType",
                                                        u"Weekday",
                                                        u"WeekdayName",
                                                        u"Year"};

}  // namespace keyword_lists

// The tables are objects with static storage because NameIndex keeps pointers to them and asks
// them at run time for words its slots cannot answer. The false compares code units unchanged, as
// JavaScript names are case-sensitive.
inline constexpr KeywordTable JsKeywords(keyword_lists::kJsKeywords, false);
inline constexpr KeywordTable JsFunctions(keyword_lists::kJsFunctions, false);
// JsNames merges the three JavaScript tables and answers only yes or no, so which of them holds a
// name makes no difference to its result.
inline constexpr KeywordTable JsObjects(keyword_lists::kJsObjects, false);
// Case is ignored here because VBScript itself ignores it.
inline constexpr KeywordTable VbsKeywords(keyword_lists::kVbsKeywords, true);
// With VbsKeywords this makes 148 names, 48 and 100; the three of 24 characters stay out of the
// slots, so 145 of the 256 are filled.
inline constexpr KeywordTable VbsFunctions(keyword_lists::kVbsFunctions, true);

// Whether an entry of table stands at word, a whole word of length characters (up to the
// delimiter after it). This gives what the walk through the sorted table gives: a shorter entry
// that only begins the word does not match ("parse" in "parseInt"), a longer one is found
// whatever comes before it.
inline bool MatchKeyword(const WCHAR* word, std::size_t length, const KeywordTable& table) {
  // An empty word is turned away before the search, which could not find it either, as no entry is
  // empty.
  return length != 0 && table.Contains(word, length);
}

}  // namespace source_highlighter
