/*
 * Finds addresses by scanning for a known prefix at a word start, running on to the next ending
 * character and then trimming closing punctuation. FindUrlsIn applies the same scan to a stretch
 * widened to whole words, then shifts and cuts the results.
 */
#include "platform/controls/rich_edit_urls.h"

#include <algorithm>
#include <array>

#include "platform/base/text_case.h"

namespace ombrix::controls {

namespace {

constexpr std::array<std::u16string_view, 6> kPrefixes = {u"http://", u"https://", u"ftp://", u"file:", u"mailto:", u"www."};

bool EndsAddress(char16_t c) {
  // Control characters such as '\r' and tabs count as blanks; 0xFFFC stands in the text for an
  // embedded object.
  return c <= u' ' || c == u'"' || c == u'<' || c == u'>' || c == 0xA0 || c == 0xFFFC;
}

bool IsWordCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool ClosesSentence(char16_t c) {
  return std::u16string_view(u".,;:!?'\")]}").find(c) != std::u16string_view::npos;
}

bool StartsWithPrefix(std::u16string_view text, std::size_t at, std::size_t& length) {
  for (std::u16string_view prefix : kPrefixes) {
    // At least one character must follow the prefix. The caller keeps at within the text, or the
    // subtraction would wrap.
    if (text.size() - at <= prefix.size()) continue;
    if (ombrix::EqualsIgnoringCase(text.substr(at, prefix.size()), prefix)) {
      length = prefix.size();
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<TextRange> FindUrls(std::u16string_view text) {
  std::vector<TextRange> found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::size_t prefix = 0;
    if ((at > 0 && IsWordCharacter(text[at - 1])) || !StartsWithPrefix(text, at, prefix)) continue;
    std::size_t end = at + prefix;
    while (end < text.size() && !EndsAddress(text[end])) ++end;
    std::size_t last = end;
    while (last > at + prefix && ClosesSentence(text[last - 1])) --last;
    if (last > at + prefix) found.push_back({at, last});
    // Resumes after the whole run, so a prefix inside an address does not start another.
    at = end;
  }
  return found;
}

std::vector<TextRange> FindUrlsIn(std::u16string_view text, std::size_t from, std::size_t to) {
  to = std::min(to, text.size());
  std::size_t begin = std::min(from, to), end = to;
  while (begin > 0 && !EndsAddress(text[begin - 1])) --begin;
  while (end < text.size() && !EndsAddress(text[end])) ++end;
  std::vector<TextRange> found;
  for (TextRange range : FindUrls(text.substr(begin, end - begin))) {
    range.from = std::max(range.from + begin, from);
    range.to = std::min(range.to + begin, to);
    if (range.from < range.to) found.push_back(range);
  }
  return found;
}

}  // namespace ombrix::controls
