// The tokens of a resource script after preprocessing.
#pragma once

#include <string>

#include "tools/rc/compile_error.h"

namespace ombrix::rc {

struct Token {
  enum class Kind { Identifier, Number, String, Punctuation, End };
  Kind kind = Kind::End;
  std::string text;       // identifier or punctuation as written
  long long number = 0;   // numbers
  bool isLong = false;    // a number with the L suffix: 32 bits where 16 would do
  std::u16string string;  // strings, escapes resolved
  bool wide = false;      // L"..."
  Location where;

  bool Is(Kind k, std::string_view t) const { return kind == k && text == t; }
  bool IsPunctuation(std::string_view t) const { return Is(Kind::Punctuation, t); }
  // Keywords of the script language are compared without case.
  bool IsKeyword(std::string_view keyword) const;
};

}  // namespace ombrix::rc
