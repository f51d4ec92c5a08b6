#include "platform/registry/case_fold.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace ombrix::registry {
namespace {

// The C.UTF-8 locale carries the full Unicode case tables whatever locale the process runs in;
// without it only ASCII letters fold.
locale_t UnicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

char16_t FoldUnit(char16_t unit) {
  if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
  const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
  if (surrogate || !UnicodeLocale()) return unit;
  const wint_t upper = towupper_l(static_cast<wint_t>(unit), UnicodeLocale());
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

}  // namespace

std::u16string FoldCase(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& unit : folded) unit = FoldUnit(unit);
  return folded;
}

}  // namespace ombrix::registry
