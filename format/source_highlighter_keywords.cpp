#include "format/source_highlighter_keywords.h"

namespace source_highlighter {
namespace {

constexpr std::u16string_view kJsKeywords[] = {
    u"break", u"case",   u"catch", u"continue",  u"delete",  u"do",  u"else",  u"false",  u"finally", u"for",
    u"function", u"if",  u"in",    u"new",       u"null",    u"return", u"switch", u"this", u"throw", u"true",
    u"try",   u"typeof", u"undefined", u"valueof", u"var",   u"void", u"while", u"with"};

constexpr std::u16string_view kJsFunctions[] = {u"alert", u"escape",     u"eval",     u"isNaN",
                                                u"parse", u"parseFloat", u"parseInt", u"unescape"};

constexpr std::u16string_view kJsObjects[] = {u"Array",    u"Math",     u"Number",    u"Object",
                                              u"document", u"event",    u"history",   u"location",
                                              u"navigator", u"screen",  u"window"};

constexpr std::u16string_view kVbsKeywords[] = {
    u"And",      u"Call",    u"Case",     u"Class",   u"Const",    u"Dim",       u"Do",      u"Each",
    u"Else",     u"Empty",   u"Erase",    u"Error",   u"Execute",  u"ExecuteGlobal", u"Exit", u"Explicit",
    u"False",    u"For",     u"Function", u"Get",     u"If",       u"Let",       u"Loop",    u"Mod",
    u"Next",     u"Not",     u"Nothing",  u"Null",    u"On",       u"Option",    u"Or",      u"Private",
    u"Property", u"Public",  u"Randomize", u"ReDim",  u"Rem",      u"Resume",    u"Select",  u"Set",
    u"Stop",     u"Sub",     u"Then",     u"True",    u"Wend",     u"While",     u"With",    u"Xor"};

constexpr std::u16string_view kVbsFunctions[] = {
    u"Abs",          u"Array",         u"Asc",          u"Atn",
    u"CBool",        u"CByte",         u"CCur",         u"CDate",
    u"CDbl",         u"Chr",           u"CInt",         u"CLng",
    u"Conversions",  u"Cos",           u"CreateObject", u"CSng",
    u"CStr",         u"Date",          u"DateAdd",      u"DateDiff",
    u"DatePart",     u"DateSerial",    u"DateValue",    u"Day",
    u"Derived",      u"Escape",        u"Eval",         u"Exp",
    u"Filter",       u"Fix",           u"FormatCurrency", u"FormatDateTime",
    u"FormatNumber", u"FormatPercent", u"GetLocale",    u"GetObject",
    u"GetRef",       u"Hex",           u"Hour",         u"InputBox",
    u"InStr",        u"InStrRev",      u"Int",          u"IsArray",
    u"IsDate",       u"IsEmpty",       u"IsNull",       u"IsNumeric",
    u"IsObject",     u"Join",          u"LBound",       u"LCase",
    u"Left",         u"Len",           u"LoadPicture",  u"Log",
    u"LTrim",        u"Math",          u"Maths",        u"Mid",
    u"Minute",       u"Month",         u"MonthName",    u"MsgBox",
    u"Now",          u"Oct",           u"Replace",      u"RGB",
    u"Right",        u"Rnd",           u"Round",        u"RTrim",
    u"ScriptEngine", u"ScriptEngineBuildVersion", u"ScriptEngineMajorVersion", u"ScriptEngineMinorVersion",
    u"Second",       u"SetLocale",     u"Sgn",          u"Sin",
    u"Space",        u"Split",         u"Sqr",          u"StrComp",
    u"String",       u"StrReverse",    u"Tan",          u"Time",
    u"Timer",        u"TimeSerial",    u"TimeValue",    u"Trim",
    u"TypeName",     u"UBound",        u"UCase",        u"Unescape",
    u"VarType",      u"Weekday",       u"WeekdayName",  u"Year"};

}  // namespace

constinit const KeywordTable JsKeywords(kJsKeywords, false);
constinit const KeywordTable JsFunctions(kJsFunctions, false);
constinit const KeywordTable JsObjects(kJsObjects, false);
constinit const KeywordTable VbsKeywords(kVbsKeywords, true);
constinit const KeywordTable VbsFunctions(kVbsFunctions, true);

}  // namespace source_highlighter
