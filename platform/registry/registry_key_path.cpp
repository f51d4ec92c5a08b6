/*
 * Converts between written key paths and a hive handle with a subkey, using one table for both
 * directions. Parsing takes the full or the short hive name, while the way back writes the full
 * one: "HKCU\Software" returns as "HKEY_CURRENT_USER\Software".
 */
#include "platform/registry/registry_key_path.h"

#include <array>

#include "platform/registry/case_fold.h"

namespace ombrix::registry {
namespace {

struct Hive {
  HKEY key;
  std::u16string_view name;
  std::u16string_view abbreviation;
};

const std::array<Hive, 3>& Hives() {
  static const std::array<Hive, 3> hives = {{
      {HKEY_CLASSES_ROOT, u"HKEY_CLASSES_ROOT", u"HKCR"},
      {HKEY_CURRENT_USER, u"HKEY_CURRENT_USER", u"HKCU"},
      {HKEY_LOCAL_MACHINE, u"HKEY_LOCAL_MACHINE", u"HKLM"},
  }};
  return hives;
}

}  // namespace

std::optional<RegistryKeyPath> ParseRegistryKeyPath(std::u16string_view text) {
  const std::size_t separator = text.find(u'\\');
  // Without a backslash the separator is npos and the whole text is taken as the hive. The table
  // is in upper case, so the folded text must be too.
  const std::u16string folded = FoldCase(text.substr(0, separator));
  for (const Hive& hive : Hives()) {
    if (folded != hive.name && folded != hive.abbreviation) continue;
    RegistryKeyPath path{hive.key, {}};
    // The test matters: npos + 1 wraps to 0 and would copy the hive's name into the subkey.
    if (separator != std::u16string_view::npos) path.subkey = text.substr(separator + 1);
    while (!path.subkey.empty() && path.subkey.back() == u'\\') path.subkey.pop_back();
    return path;
  }
  return std::nullopt;
}

std::u16string_view HiveName(HKEY hive) {
  for (const Hive& known : Hives())
    if (known.key == hive) return known.name;
  return {};
}

std::u16string FullKeyPath(const RegistryKeyPath& path) {
  std::u16string full(HiveName(path.hive));
  if (!path.subkey.empty()) full += u'\\' + path.subkey;
  return full;
}

}  // namespace ombrix::registry
