// JavaScript and VBScript share one state machine; they differ in their comments, their
// strings and their name tables.
#include <array>
#include <bit>
#include <cstdint>

#include "addon/format/source_highlighter_char_classes.h"
#include "addon/format/source_highlighter_formatters.h"
#include "addon/format/source_highlighter_name_index.h"

namespace source_highlighter {
namespace {

enum class State { Code, Word, Keyword, LineComment, BlockComment, SingleQuoted, DoubleQuoted };

// The characters each state copies as they are. Every state watches for line ends, escapes and
// the closing tag.
constexpr PlainSet kWordCharacters = PlainSet::WordCharacters();
constexpr PlainSet kLineCommentText = PlainSet::AllBut(u"\r\n\\{}<");
constexpr PlainSet kDoubleQuotedText = PlainSet::AllBut(u"\r\n\\{}<\"");
constexpr PlainSet kNothing = PlainSet::None();

struct JavaScriptRules {
  static constexpr bool kSlashComments = true;        // "//" and "/* */"
  static constexpr bool kApostropheComments = false;  // "'" opens a string instead
  static constexpr const NameIndex& kNames = JsNames;
  static constexpr PlainSet kCode = PlainSet::DelimitersBut(u"\r\n\\{}</'\"");
  static constexpr PlainSet kBlockCommentText = PlainSet::AllBut(u"\r\n\\{}<*");
  static constexpr PlainSet kSingleQuotedText = PlainSet::AllBut(u"\r\n\\{}<'");
};

struct VbScriptRules {
  static constexpr bool kSlashComments = false;
  static constexpr bool kApostropheComments = true;  // to the end of the line
  static constexpr const NameIndex& kNames = VbsNames;
  static constexpr PlainSet kCode = PlainSet::DelimitersBut(u"\r\n\\{}<'\"");
  static constexpr const PlainSet& kBlockCommentText = kNothing;
  static constexpr const PlainSet& kSingleQuotedText = kNothing;
};

// The end of the word that starts at word: its first delimiter.
const WCHAR* WordEnd(const WCHAR* word) {
  while (!IsRtfDelimiter(*word)) ++word;
  return word;
}

// A whole word in code state at once: its name colour, its characters and, when a delimiter
// follows, the switch back to colour 1 that the delimiter's step begins with. Only for a word
// of single-byte characters that fits before the next look at the limit; false leaves the
// word to the steps of its characters.
template <typename Rules>
bool FormatWord(const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  const WCHAR* const word = in;
  const WCHAR* wordEnd = word;
  for (; end - wordEnd >= std::ptrdiff_t(kLaneCount); wordEnd += kLaneCount) {
    Lanes lanes;
    __builtin_memcpy(&lanes, wordEnd, sizeof lanes);
    const std::size_t accepted = AcceptedPrefix(kWordCharacters, lanes);
    if (accepted < kLaneCount) {
      wordEnd += accepted;
      break;
    }
  }
  while (kWordCharacters(*wordEnd)) ++wordEnd;
  if (*wordEnd > 0xFF) return false;
  const std::size_t length = std::size_t(wordEnd - word);
  const std::size_t most = color::Name.size() + RtfOutput::WholeLaneGroups(length) + color::Code.size();
  if (std::ptrdiff_t(most) > out.Span()) return false;
  out.PutIf(Rules::kNames.IsName(word, length, end), color::Name);
  out.PutRun(word, length, end);
  if (wordEnd < end) out.Put(color::Code);
  in = wordEnd;
  return true;
}

// What a character is to code state: the start of a word, a delimiter written as it is, or a
// character with a rule of its own.
enum class CodeClass : std::uint8_t { Word, Plain, Special };

template <typename Rules>
constexpr std::array<CodeClass, 256> kCodeClasses = [] {
  std::array<CodeClass, 256> classes{};
  for (std::size_t c = 0; c < classes.size(); ++c) {
    const WCHAR character = WCHAR(c);
    classes[c] = Rules::kCode(character)           ? CodeClass::Plain
                 : kWordCharacters(character) ? CodeClass::Word
                                                   : CodeClass::Special;
  }
  return classes;
}();

// The delimiters that code state writes by a rule of its own without leaving the state: line
// ends and the characters RTF reserves.
constexpr bool IsFixedRuleDelimiter(WCHAR c) { return std::u16string_view(u"\r\n\\{}").find(c) != std::u16string_view::npos; }

// What each delimiter between words makes in code state, as a lane group and its length.
struct GapText {
  std::array<WCHAR, kLaneCount> text{};
  std::size_t length = 0;
};

template <typename Rules>
constexpr std::array<GapText, 128> kGapTexts = [] {
  std::array<GapText, 128> texts{};
  for (std::size_t c = 1; c < texts.size(); ++c) {
    GapText& gap = texts[c];
    const auto put = [&](std::u16string_view text) {
      for (WCHAR t : text) gap.text[gap.length++] = t;
    };
    const WCHAR character = WCHAR(c);
    if (Rules::kCode(character)) {
      put(std::u16string_view(&character, 1));
    } else if (character == u'\n') {
      put(kLineBreak);
    } else if (character != u'\r' && IsFixedRuleDelimiter(character)) {
      put(u"\\");
      put(std::u16string_view(&character, 1));
    }
  }
  return texts;
}();

// Word characters, delimiters written as they are, and delimiters with a fixed rule.
template <typename Rules>
constexpr AsciiClasses kCodeCharacters(kWordCharacters, Rules::kCode, IsFixedRuleDelimiter);

// A block of text classified at once, a bit for each character: its word characters, its
// delimiters that leave code state as it is, and those of them with a fixed rule.
inline constexpr unsigned kBlockWidth = 64;

struct CodeBlock {
  std::uint64_t word = 0, delimiter = 0, fixed = 0;
};

template <typename Rules>
CodeBlock ClassifyBlock(const WCHAR* at) {
  CodeBlock block;
  for (unsigned i = 0; i < kBlockWidth; i += kClassWidth) {
    const ClassMasks classes = kCodeCharacters<Rules>.Classify(at + i);
    block.word |= std::uint64_t(classes.first) << i;
    block.delimiter |= std::uint64_t(classes.second | classes.third) << i;
    block.fixed |= std::uint64_t(classes.third) << i;
  }
  return block;
}

// Where the run of set bits of mask that starts at from ends (from below kBlockWidth).
unsigned RunEnd(std::uint64_t mask, unsigned from) { return from + unsigned(std::countr_one(mask >> from)); }

// No character of a block makes more than eight on average (at most a two-letter name with
// both colours and a line end: seventeen for three), and the last store may reach a word's
// worth further.
constexpr std::ptrdiff_t kMostWrittenByBlock = 8 * kBlockWidth + NameIndex::kLongest;
// A block and what the last of its words or delimiters may read beyond it.
constexpr std::ptrdiff_t kReadByBlock = kBlockWidth + NameIndex::kLongest;

// The delimiters from at, count of them: copied as they are unless one of them has a rule of
// its own (fixed marks those, from the first).
template <typename Rules>
void WriteGap(const WCHAR* at, unsigned count, std::uint64_t fixed, const WCHAR* end, BodyWriter& body) {
  const std::uint64_t gap = count == kBlockWidth ? ~std::uint64_t(0) : (std::uint64_t(1) << count) - 1;
  if ((fixed & gap) == 0) {
    body.PutRun(at, count, end);
    return;
  }
  for (const WCHAR* c = at; c < at + count; ++c) {
    body.PutPrefix<kLaneCount>(kGapTexts<Rules>[*c].text.data(), kGapTexts<Rules>[*c].length);
  }
}

// Code state a block at a time while a block can be read from the text and written before
// last: in each, word after word with the delimiters that follow, found from the block's bits.
// A block ends before a word it does not hold whole; the next begins there. False when it
// stopped before a character with a rule that changes the state, or before a word longer
// than the name index or with a character outside ASCII: the steps take over there.
template <typename Rules>
bool WriteCodeRuns(const WCHAR*& in, const WCHAR* end, BodyWriter& writer, const WCHAR* last) {
  const WCHAR* at = in;
  BodyWriter body = writer;
  bool open = true;
  while (open && end - at >= kReadByBlock && body.Position() <= last) {
    const CodeBlock block = ClassifyBlock<Rules>(at);
    unsigned word = 0;
    while (true) {
      const unsigned wordEnd = RunEnd(block.word, word);
      if (wordEnd == kBlockWidth) {
        open = word != 0;  // a word as long as the block is left to the steps
        break;
      }
      const unsigned length = wordEnd - word;
      if ((block.delimiter >> wordEnd & 1u) == 0 || length > NameIndex::kLongest) {
        open = false;
        break;
      }
      if (length != 0) {
        body.PutIf(Rules::kNames.Contains(at + word, length), color::Name);
        body.PutPrefix<NameIndex::kLongest>(at + word, length);
        body.Put(color::Code);
      }
      const unsigned gapEnd = RunEnd(block.delimiter, wordEnd);
      WriteGap<Rules>(at + wordEnd, gapEnd - wordEnd, block.fixed >> wordEnd, end, body);
      word = gapEnd;
      if (word == kBlockWidth) break;
    }
    at += word;
  }
  in = at;
  writer = body;
  return open;
}

// Code state in runs while the text and the body leave room for them.
template <typename Rules>
void FormatCodeRuns(const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  while (end - in >= kReadByBlock && out.Reserve(kMostWrittenByBlock)) {
    BodyWriter writer = out.Writer();
    const bool open = WriteCodeRuns<Rules>(in, end, writer, out.Position() + (out.Span() - kMostWrittenByBlock));
    out.Continue(writer);
    if (!open) return;
  }
}

// Code state up to the first character that needs a step of its own: whole words with their
// colours, and the delimiters between them as they are.
template <typename Rules>
void FormatCode(const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  while (true) {
    FormatCodeRuns<Rules>(in, end, out);
    const WCHAR c = *in;
    const CodeClass kind = c < kCodeClasses<Rules>.size() ? kCodeClasses<Rules>[c] : CodeClass::Special;
    WCHAR* const step = out.Position();
    if (kind == CodeClass::Plain) {
      out.Put(c);
      ++in;
    } else if (kind != CodeClass::Word || !FormatWord<Rules>(in, end, out)) {
      return;
    }
    if (!out.Commit(step)) {
      in = end;
      return;
    }
  }
}

// What the state writes up to the first character that needs a step of its own.
template <typename Rules>
void FormatRun(State state, const WCHAR*& in, const WCHAR* end, RtfOutput& out) {
  switch (state) {
    case State::Code:
      return FormatCode<Rules>(in, end, out);
    case State::Word:
    case State::Keyword:
      return out.CopyPlain<kWordCharacters>(in, end);
    case State::LineComment:
      return out.CopyPlain<kLineCommentText>(in, end);
    case State::BlockComment:
      return out.CopyPlain<Rules::kBlockCommentText>(in, end);
    case State::SingleQuoted:
      return out.CopyPlain<Rules::kSingleQuotedText>(in, end);
    case State::DoubleQuoted:
      return out.CopyPlain<kDoubleQuotedText>(in, end);
  }
}

bool IsQuoted(State state) { return state == State::SingleQuoted || state == State::DoubleQuoted; }
bool IsCommentOrQuoted(State state) {
  return state == State::LineComment || state == State::BlockComment || IsQuoted(state);
}

template <typename Rules>
void FormatScript(const WCHAR*& input, const WCHAR* end, RtfOutput& out, bool nested) {
  const WCHAR* in = input;  // a local cursor the compiler can keep in a register
  State state = State::Code;
  // A character with no rule of its own; names are looked up only where a word starts.
  const auto emitOther = [&](WCHAR c) {
    if (state == State::Code && Rules::kNames.IsName(in, std::size_t(WordEnd(in) - in), end)) {
      out.Put(color::Name);
      out.Put(c);
      state = State::Keyword;
      return;
    }
    EmitRtfChar(out, c);
    if (state == State::Code && !IsRtfDelimiter(c)) state = State::Word;
  };
  const auto emitQuote = [&](WCHAR c, State quoted) {
    if (state == quoted) {
      out.Put(c);
      out.Put(color::Code);
      state = State::Code;
    } else if (state == State::Code) {
      out.Put(color::String);
      out.Put(c);
      state = quoted;
    } else {
      out.Put(c);
    }
  };

  while (true) {
    FormatRun<Rules>(state, in, end, out);
    if (in == end) break;
    WCHAR* const step = out.Position();
    const WCHAR c = *in;
    if ((state == State::Word || state == State::Keyword) && IsRtfDelimiter(c)) {
      out.Put(color::Code);
      state = State::Code;
    }
    switch (c) {
      case u'/':
        if (!Rules::kSlashComments) {
          emitOther(c);
        } else if (state == State::Code && in[1] == u'*') {
          out.Put(color::Comment);
          out.Put(u"/*");
          ++in;
          state = State::BlockComment;
        } else if (state == State::Code && in[1] == u'/') {
          out.Put(color::Comment);
          out.Put(c);
          state = State::LineComment;
        } else {
          out.Put(c);
        }
        break;
      case u'*':
        if (!Rules::kSlashComments) {
          emitOther(c);
        } else if (state == State::BlockComment && in[1] == u'/') {
          out.Put(u"*/");
          out.Put(color::Code);
          ++in;
          state = State::Code;
        } else {
          out.Put(c);
        }
        break;
      case u'\'':
        if (!Rules::kApostropheComments) {
          emitQuote(c, State::SingleQuoted);
        } else if (IsCommentOrQuoted(state)) {
          out.Put(c);
        } else {
          out.Put(color::Comment);
          out.Put(c);
          state = State::LineComment;
        }
        break;
      case u'"':
        emitQuote(c, State::DoubleQuoted);
        break;
      case u'\n':
        if (state == State::LineComment) {
          out.Put(color::Code);
          state = State::Code;
        }
        out.Put(kLineBreak);
        break;
      case u'\r':
        break;
      case u'\\':
        if (IsQuoted(state)) {
          EmitStringBackslash(in, state == State::SingleQuoted ? u'\'' : u'"', out);
        } else {
          EmitEscaped(out, c);
        }
        break;
      case u'{':
      case u'}':
        EmitEscaped(out, c);
        break;
      case u'<':
        if (nested && AtClosingTag(in, out, u"</SCRIPT>")) {
          out.Put(color::Code);
          EndStep(in, end, out, step);
          input = in;
          return;
        }
        out.Put(c);
        break;
      default:
        emitOther(c);
    }
    ++in;
    EndStep(in, end, out, step);
  }
  input = in;
}

}  // namespace

void FormatJavaScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested) {
  FormatScript<JavaScriptRules>(in, end, out, nested);
}

void FormatVbScript(const WCHAR*& in, const WCHAR* end, RtfOutput& out, bool nested) {
  FormatScript<VbScriptRules>(in, end, out, nested);
}

}  // namespace source_highlighter
