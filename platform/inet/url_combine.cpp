/*
 * Resolves a reference against a base by splitting both into parts, taking each part of the result
 * from one side or the other, and joining the choice back into text. Decoding, when asked for,
 * comes before the split, and encoding, unless switched off, comes after the join. The exported
 * function wraps this in the Win32 buffer contract and reports failures through SetLastError. No
 * state is kept between calls.
 */
#include "platform/inet/url_combine.h"

#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/wininet.h"

namespace ombrix::inet {
namespace {

// An absent part differs from an empty one: "p?" has an empty query and keeps its question mark
// when joined, while "p" has no query.
struct UrlParts {
  std::optional<std::u16string> scheme;
  std::optional<std::u16string> authority;
  std::u16string path;
  std::optional<std::u16string> query;
  std::optional<std::u16string> fragment;
};

bool IsSchemeChar(char16_t c, bool first) {
  const bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  if (first) return alpha;
  return alpha || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

std::size_t SchemeLength(std::u16string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == u':') return i;
    if (!IsSchemeChar(url[i], i == 0)) return 0;
  }
  return 0;
}

UrlParts Split(std::u16string_view url) {
  UrlParts parts;
  if (const std::size_t length = SchemeLength(url); length > 0) {
    parts.scheme = std::u16string(url.substr(0, length));
    url.remove_prefix(length + 1);
  }
  // The fragment is cut before the query because a question mark after the hash belongs to the
  // fragment: "p#a?b" has fragment "a?b" and no query.
  if (const std::size_t hash = url.find(u'#'); hash != std::u16string_view::npos) {
    parts.fragment = std::u16string(url.substr(hash + 1));
    url = url.substr(0, hash);
  }
  if (const std::size_t question = url.find(u'?'); question != std::u16string_view::npos) {
    parts.query = std::u16string(url.substr(question + 1));
    url = url.substr(0, question);
  }
  // With the query already gone, a slash inside it cannot be taken for the start of the path:
  // "//h?x=/y" has authority "h" and an empty path.
  if (url.starts_with(u"//")) {
    url.remove_prefix(2);
    const std::size_t slash = url.find(u'/');
    parts.authority = std::u16string(url.substr(0, slash));
    url = slash == std::u16string_view::npos ? std::u16string_view() : url.substr(slash);
  }
  parts.path = std::u16string(url);
  return parts;
}

std::u16string RemoveDotSegments(std::u16string_view path) {
  std::vector<std::u16string_view> output;
  const bool absolute = path.starts_with(u'/');
  bool trailingSlash = false;
  std::size_t start = absolute ? 1 : 0;
  // The bound is inclusive so that the empty segment after a final slash is kept: "/a/" gives "a"
  // and "", which join to "/a/" again.
  while (start <= path.size()) {
    std::size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view segment = path.substr(start, end - start);
    trailingSlash = false;
    if (segment == u".") {
      trailingSlash = true;
    } else if (segment == u"..") {
      // Steps above the root are dropped: "/../a" becomes "/a".
      if (!output.empty()) output.pop_back();
      trailingSlash = true;
    } else {
      output.push_back(segment);
    }
    start = end + 1;
  }
  std::u16string result = absolute ? u"/" : u"";
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (i > 0) result += u'/';
    result += output[i];
  }
  // A path that ends in a dot segment names a directory: "/a/b/.." leaves "a" and becomes "/a/".
  if (trailingSlash && !result.empty() && !result.ends_with(u'/')) result += u'/';
  return result;
}

// Replaces what follows the base's last slash: "/a/b.html" with "c.png" gives "/a/c.png". After an
// authority with an empty path the slash is added, or host and path would run together.
std::u16string MergePaths(const UrlParts& base, std::u16string_view relativePath) {
  if (base.authority && base.path.empty()) return u"/" + std::u16string(relativePath);
  const std::size_t slash = base.path.rfind(u'/');
  if (slash == std::u16string::npos) return std::u16string(relativePath);
  return base.path.substr(0, slash + 1) + std::u16string(relativePath);
}

std::u16string Join(const UrlParts& parts) {
  std::u16string url;
  if (parts.scheme) url += *parts.scheme + u":";
  if (parts.authority) url += u"//" + *parts.authority;
  url += parts.path;
  if (parts.query) url += u"?" + *parts.query;
  if (parts.fragment) url += u"#" + *parts.fragment;
  return url;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Bytes are gathered first and converted at the end, because one character can span several
// escapes, as "%C3%A9" does for U+00E9. A percent sign without two hex digits after it stays as it
// is.
std::u16string Decode(std::u16string_view url) {
  std::string bytes;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == u'%' && i + 2 < url.size() && HexValue(url[i + 1]) >= 0 && HexValue(url[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(url[i + 1]) * 16 + HexValue(url[i + 2]));
      i += 2;
    } else {
      bytes += WideToUtf8(url.substr(i, 1));
    }
  }
  return Utf8ToWide(bytes);
}

// The percent sign is not listed, so escapes already in the address are not escaped again.
bool NeedsEscape(char16_t c, bool spacesOnly) {
  if (spacesOnly) return c == u' ';
  return c <= 0x20 || c >= 0x7F || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'^' || c == u'`' ||
         c == u'{' || c == u'|' || c == u'}';
}

std::u16string Encode(std::u16string_view url, bool spacesOnly, bool browserMode) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  bool inQueryOrFragment = false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char16_t c = url[i];
    // Set before the test below, so browser mode copies everything from the first question mark or
    // hash onwards unescaped.
    if (c == u'?' || c == u'#') inQueryOrFragment = true;
    if ((browserMode && inQueryOrFragment) || !NeedsEscape(c, spacesOnly)) {
      out += c;
      continue;
    }
    // Both halves of a surrogate pair must be converted together to give the character's UTF-8
    // bytes.
    std::size_t units = (c >= 0xD800 && c <= 0xDBFF && i + 1 < url.size()) ? 2 : 1;
    for (const char byte : WideToUtf8(url.substr(i, units))) {
      out += u'%';
      out += kHex[static_cast<unsigned char>(byte) >> 4];
      out += kHex[static_cast<unsigned char>(byte) & 0xF];
    }
    i += units - 1;
  }
  return out;
}

}  // namespace

std::u16string UrlScheme(std::u16string_view url) {
  const std::size_t length = SchemeLength(url);
  std::u16string scheme(url.substr(0, length));
  for (char16_t& c : scheme) {
    if (c >= u'A' && c <= u'Z') c = c - u'A' + u'a';
  }
  return scheme;
}

std::optional<std::u16string> CombineUrl(std::u16string_view base, std::u16string_view relative, DWORD flags) {
  std::u16string baseText(base), relativeText(relative);
  if (flags & ICU_DECODE) {
    baseText = Decode(baseText);
    relativeText = Decode(relativeText);
  }
  const UrlParts b = Split(baseText);
  const UrlParts r = Split(relativeText);
  const bool keepDots = (flags & ICU_NO_META) != 0;
  const auto normalise = [&](std::u16string_view path) { return keepDots ? std::u16string(path) : RemoveDotSegments(path); };

  UrlParts t;
  // "http:page.html" under an http: base stays relative, as browsers read it.
  const bool sameScheme = r.scheme && b.scheme && UrlScheme(relativeText) == UrlScheme(baseText);
  // A reference with its own scheme is taken whole, unless it only repeats the base's scheme,
  // names no authority and the base has one to lend.
  if (r.scheme && !(sameScheme && !r.authority && b.authority)) {
    t = r;
    t.path = normalise(r.path);
  } else if (!b.scheme) {
    return std::nullopt;
  } else {
    t.scheme = b.scheme;
    if (r.authority) {
      t.authority = r.authority;
      t.path = normalise(r.path);
      t.query = r.query;
    } else {
      t.authority = b.authority;
      // "#top" keeps the base's path and query, and "?x" keeps only the path. That path is copied
      // as it stands, dot segments included.
      if (r.path.empty()) {
        t.path = b.path;
        t.query = r.query ? r.query : b.query;
      } else {
        t.path = normalise(r.path.starts_with(u'/') ? r.path : MergePaths(b, r.path));
        t.query = r.query;
      }
    }
    // The base's own fragment is never inherited.
    t.fragment = r.fragment;
  }
  std::u16string url = Join(t);
  if (!(flags & ICU_NO_ENCODE)) url = Encode(url, flags & ICU_ENCODE_SPACES_ONLY, flags & ICU_BROWSER_MODE);
  return url;
}

}  // namespace ombrix::inet

BOOL InternetCombineUrlW(LPCWSTR base, LPCWSTR relative, LPWSTR buffer, LPDWORD length, DWORD flags) {
  if (base == nullptr || relative == nullptr || length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::u16string> url = ombrix::inet::CombineUrl(base, relative, flags);
  if (!url) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return FALSE;
  }
  // Counted in characters, terminator included. For a nine-character address, a short buffer gets
  // 10 back as the length to retry with; success reports 9.
  const DWORD needed = static_cast<DWORD>(url->size() + 1);
  if (buffer == nullptr || *length < needed) {
    *length = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::char_traits<char16_t>::copy(buffer, url->c_str(), needed);
  *length = needed - 1;
  return TRUE;
}
