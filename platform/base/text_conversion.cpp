/*
 * Converts whole strings between UTF-16 and either UTF-8 or Windows-1252. Four local codecs do the
 * work and report trouble through a flag instead of failing. The two API functions check their
 * arguments, pick a codec by code page, turn the flag into an error or an answer, and hand the
 * result to CopyOut, which applies the buffer size rules. The ombrix functions call the same
 * codecs directly and drop the flag, so they give a text with replacements where the API could be
 * told to fail.
 */
#include "platform/base/text_conversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80-0x9F; the five bytes that 1252 leaves undefined keep their value.
constexpr std::array<char16_t, 32> kHigh1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Takes a code point up to U+10FFFF. Above U+FFFF it becomes a surrogate pair: U+1F600 less
// 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
// 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Each ill-formed sequence (its maximal valid prefix) becomes one replacement character.
std::u16string DecodeUtf8(std::string_view in, bool& invalid) {
  std::u16string out;
  // Enough for the whole result: no sequence yields more units than it has bytes, as four bytes
  // make two units.
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Stays 0 for a byte that cannot start a sequence: 0x80-0xC1, which are continuation bytes or
    // overlong leads, and 0xF5-0xFF.
    std::size_t length = 0;
    char32_t cp = 0;
    // The range allowed for the next byte. Some leads narrow it for the second byte, which is
    // where overlong forms, surrogates and values past the end of Unicode show themselves.
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) lower = 0xA0;  // overlong
      if (lead == 0xED) upper = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) lower = 0x90;  // overlong
      if (lead == 0xF4) upper = 0x8F;  // beyond U+10FFFF
    }
    std::size_t taken = 1;
    for (; taken < length && i + taken < in.size(); ++taken) {
      const auto next = static_cast<unsigned char>(in[i + taken]);
      if (next < lower || next > upper) break;
      cp = (cp << 6) | (next & 0x3F);
      // The narrowed range holds for the second byte alone; later ones may be any continuation
      // byte.
      lower = 0x80;
      upper = 0xBF;
    }
    if (length == 0 || taken < length) {
      invalid = true;
      out.push_back(kReplacement);
    } else {
      AppendCodePoint(out, cp);
    }
    // Skips just the bytes accepted so far, so the byte that broke the sequence is read again as a
    // lead. E2 82 41 gives one replacement and then "A"; ED A0 80 gives three, because A0 is
    // refused after ED and neither A0 nor 80 can start a sequence.
    i += taken;
  }
  return out;
}

// Joins surrogate pairs before encoding, since UTF-8 holds the code point and not its halves. The
// flag is raised for an unpaired surrogate, which is written as U+FFFD (EF BF BD).
std::string EncodeUtf8(std::u16string_view in, bool& invalid) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      const bool paired = cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF;
      if (paired) {
        // The increment consumes the low half, so the loop does not meet it again as an unpaired
        // one. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00);
      } else {
        invalid = true;
        cp = kReplacement;
      }
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Has no invalid input: each byte gives exactly one unit, by the table for 0x80-0x9F and by its
// own value elsewhere.
std::u16string Decode1252(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char c : in) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte >= 0x80 && byte < 0xA0 ? kHigh1252[byte - 0x80] : byte);
  }
  return out;
}

// A UTF-16 unit that 1252 holds as one byte, or nothing.
std::optional<char> To1252(char16_t unit) {
  // Outside 0x80-0x9F, byte and unit have the same value. Units within that range must go through
  // the table: 0x0081 is found there, 0x0080 is not and has no byte.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  const auto* found = std::find(kHigh1252.begin(), kHigh1252.end(), unit);
  if (found == kHigh1252.end()) return std::nullopt;
  // The position in the table is the byte's offset from 0x80: 0x20AC stands first and gives 0x80,
  // 0x2122 stands at 25 and gives 0x99.
  return static_cast<char>(0x80 + (found - kHigh1252.begin()));
}

// Sets usedDefault when a character has no byte and otherwise leaves it alone, so the caller must
// start it at false.
std::string Encode1252(std::u16string_view in, char defaultChar, bool& usedDefault) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (auto byte = To1252(in[i])) {
      out.push_back(*byte);
      continue;
    }
    usedDefault = true;
    out.push_back(defaultChar);
    // A surrogate pair is one character and gets one default character.
    const bool pair = in[i] >= 0xD800 && in[i] < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
                      in[i + 1] <= 0xDFFF;
    if (pair) ++i;
  }
  return out;
}

enum class Encoding { Ansi, Utf8 };

// The code pages served here; callers answer ERROR_INVALID_PARAMETER for the others.
std::optional<Encoding> EncodingOf(UINT codePage) {
  if (codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_WINDOWS_1252) return Encoding::Ansi;
  if (codePage == CP_UTF8) return Encoding::Utf8;
  return std::nullopt;
}

int Fail(DWORD error) { return ombrix::kernel::FailWith(error, 0); }

// Copies a converted text to the caller's buffer by the API's size rules.
template <class Text, class Unit>
int CopyOut(const Text& text, Unit* buffer, int capacity) {
  const int size = static_cast<int>(text.size());
  // A capacity of 0 asks for the size, and the buffer may then be null. A result that does not fit
  // is refused before copying, so the buffer is never left partly written.
  if (capacity == 0) return size;
  if (size > capacity) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(text.begin(), text.end(), buffer);
  return size;
}

}  // namespace

UINT GetACP() { return CP_WINDOWS_1252; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int byteCount, LPWSTR wide, int wideCount) {
  if (!text || byteCount == 0 || byteCount < -1 || wideCount < 0 || (wideCount > 0 && !wide))
    return Fail(ERROR_INVALID_PARAMETER);
  const auto encoding = EncodingOf(codePage);
  if (!encoding) return Fail(ERROR_INVALID_PARAMETER);
  // MB_PRECOMPOSED is accepted for 1252, where it changes nothing, and refused for UTF-8.
  const DWORD allowed = *encoding == Encoding::Utf8 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
  if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS);

  // With -1 the NUL becomes part of the input, so "Hi" answers 3; with an explicit count no NUL is
  // added to the output.
  const std::string_view input(text, byteCount == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(byteCount));
  bool invalid = false;
  const std::u16string result = *encoding == Encoding::Utf8 ? DecodeUtf8(input, invalid) : Decode1252(input);
  if (invalid && (flags & MB_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
  return CopyOut(result, wide, wideCount);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR text, int byteCount,
                        LPCCH defaultChar, LPBOOL usedDefaultChar) {
  if (!wide || wideCount == 0 || wideCount < -1 || byteCount < 0 || (byteCount > 0 && !text))
    return Fail(ERROR_INVALID_PARAMETER);
  const auto encoding = EncodingOf(codePage);
  if (!encoding) return Fail(ERROR_INVALID_PARAMETER);
  const std::u16string_view input(
      wide, wideCount == -1 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<std::size_t>(wideCount));

  if (*encoding == Encoding::Utf8) {
    if (flags & ~WC_ERR_INVALID_CHARS) return Fail(ERROR_INVALID_FLAGS);
    // UTF-8 has its own replacement, so asking for another, or whether one was used, is an error
    // and not ignored.
    if (defaultChar || usedDefaultChar) return Fail(ERROR_INVALID_PARAMETER);
    bool invalid = false;
    const std::string result = EncodeUtf8(input, invalid);
    if (invalid && (flags & WC_ERR_INVALID_CHARS)) return Fail(ERROR_NO_UNICODE_TRANSLATION);
    return CopyOut(result, text, byteCount);
  }

  if (flags & ~(WC_COMPOSITECHECK | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS)) return Fail(ERROR_INVALID_FLAGS);
  bool usedDefault = false;
  const std::string result = Encode1252(input, defaultChar ? *defaultChar : '?', usedDefault);
  const int written = CopyOut(result, text, byteCount);
  // The input has at least one unit here, so 0 written with a nonzero capacity means failure, and
  // the caller's flag is then left untouched. A size query does set it.
  if (usedDefaultChar && (written > 0 || byteCount == 0)) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return written;
}

namespace ombrix {

std::u16string Utf8ToWide(std::string_view text) {
  bool invalid = false;
  return DecodeUtf8(text, invalid);
}

std::string WideToUtf8(std::u16string_view text) {
  bool invalid = false;
  return EncodeUtf8(text, invalid);
}

std::u16string AnsiToWide(std::string_view text) { return Decode1252(text); }

std::string WideToAnsi(std::u16string_view text) {
  bool usedDefault = false;
  return Encode1252(text, '?', usedDefault);
}

}  // namespace ombrix
