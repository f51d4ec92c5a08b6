/*
 * Decides by scheme alone whether a page may load a resource, and writes the refusal as script
 * text. SchemeOf lowers the case, so FILE: and file: compare equal.
 */
#include "host/browser/local_resource_policy.h"

#include <cstdio>

namespace ombrix::host {
namespace {

bool IsAlphanumeric(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

}  // namespace

std::u16string SchemeOf(std::u16string_view url) {
  const std::size_t colon = url.find(u':');
  if (colon == std::u16string_view::npos || colon == 0) return {};
  std::u16string scheme;
  for (const char16_t c : url.substr(0, colon)) {
    // A colon further on does not make a scheme: in "/a?b:c" the slash ends the search with an
    // empty result.
    if (!IsAlphanumeric(c) && c != u'+' && c != u'-' && c != u'.') return {};
    scheme += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  }
  return scheme;
}

bool MayLoadResource(std::u16string_view pageUrl, std::u16string_view resourceUrl) {
  return SchemeOf(resourceUrl) != u"file" || SchemeOf(pageUrl) == u"file";
}

std::u16string RefusedLoadScript(std::u16string_view resourceUrl) {
  std::u16string script = u"throw new Error('Not allowed to load local resource: ";
  for (const char16_t c : resourceUrl) {
    if (IsAlphanumeric(c)) {
      script += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
    for (const char* p = escape; *p; ++p) script += static_cast<char16_t>(*p);
  }
  return script + u"');";
}

}  // namespace ombrix::host
