// Conversions between UTF-16 (the API's wide text), UTF-8 (what libcurl, Gumbo and the script
// engine speak) and Windows-1252 (the bytes of pages that are not valid UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace ombrix::inet {

// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Invalid sequences become U+FFFD, one per offending byte.
std::u16string FromUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);
std::u16string FromWindows1252(std::string_view bytes);
// A page body as text: UTF-8 when it is valid UTF-8 (a byte-order mark is dropped), else Windows-1252.
std::u16string DecodeBody(std::string_view bytes);

}  // namespace ombrix::inet
