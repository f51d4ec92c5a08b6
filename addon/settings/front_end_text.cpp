/*
 * Converts text to UTF-8 and copies as much as fits.
 */
#include "addon/settings/front_end_text.h"

#include <algorithm>
#include <cstring>

#include "platform/base/text_conversion.h"

int CopyForFrontEnd(const std::u16string& text, char* buffer, int capacity) {
  const std::string utf8 = ombrix::WideToUtf8(text);
  const int needed = static_cast<int>(utf8.size()) + 1;
  if (buffer && capacity > 0) {
    // One byte is kept for the NUL: "hello" with capacity 4 copies "hel" and still returns 6.
    const int count = std::min(needed - 1, capacity - 1);
    std::memcpy(buffer, utf8.data(), static_cast<std::size_t>(count));
    buffer[count] = '\0';
  }
  return needed;
}
