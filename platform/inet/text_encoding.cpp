/*
 * Settles a body's encoding by a strict trial conversion that produces no text, then converts once
 * with the chosen code page.
 */
#include "platform/inet/text_encoding.h"

#include <climits>

#include "platform/base/text_conversion.h"

namespace ombrix::inet {

std::u16string DecodeBody(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  // MultiByteToWideChar fails on zero length, so an empty body leaves early.
  if (bytes.empty()) return {};
  const bool fits = bytes.size() <= static_cast<std::size_t>(INT_MAX);
  const bool utf8 = fits && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
  return utf8 ? Utf8ToWide(bytes) : AnsiToWide(bytes);
}

}  // namespace ombrix::inet
