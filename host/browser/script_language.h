// The names of the scripting language pages and execScript callers may give for JavaScript
// (compared without case; empty is the default language).
#pragma once

#include <string>

namespace ombrix::host {

inline bool IsJavaScriptLanguage(std::u16string language) {
  for (char16_t& c : language) c = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
  return language.empty() || language == u"javascript" || language == u"jscript" || language == u"ecmascript";
}

}  // namespace ombrix::host
