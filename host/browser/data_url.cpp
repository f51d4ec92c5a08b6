/*
 * Splits an address at its first comma into a description and a payload, undoes the payload's
 * escapes, and only then decodes base64, so a base64 payload may itself arrive with its + or =
 * escaped. Letter case is ignored in the scheme and in the base64 mark.
 */
#include "host/browser/data_url.h"

#include <cctype>

#include "host/chromium/page_picture.h"

namespace ombrix::host {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A % that two hex digits do not follow is kept as it stands: %41 becomes 4 * 16 + 1 = 65,
    // while %4 at the end stays two characters.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      bytes += text[i];
      continue;
    }
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

// Only text is lowered, so start has to be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) return false;
  return true;
}

}  // namespace

std::optional<std::string> DataUrlBody(std::string_view url) {
  if (!StartsWithIgnoringCase(url, "data:")) return std::nullopt;
  const std::size_t comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view meta = url.substr(5, comma - 5);
  const std::string payload = PercentDecoded(url.substr(comma + 1));
  constexpr std::string_view kBase64 = ";base64";
  // The length is tested first, because the subtraction would wrap for a shorter description and
  // substr would throw.
  const bool base64 = meta.size() >= kBase64.size() && StartsWithIgnoringCase(meta.substr(meta.size() - kBase64.size()), kBase64);
  return base64 ? chromium::DecodeBase64(payload) : payload;
}

}  // namespace ombrix::host
