/*
 * Turns a registry key and the keys below it into export text, depth first. ExportKey opens a key,
 * appends its section line, has ExportValues append one line per value through FormatExportValue,
 * then collects the subkey names and calls itself for each child. They share one caller-owned
 * string, so text appended before a failure stays in it. The header line is not written here.
 */
#include "platform/registry/registry_export.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/text_conversion.h"
#include "platform/base/winerror.h"

namespace ombrix::registry {
namespace {

// Tested after a byte and its comma are added, so a line may run past it. A continuation line
// starts with 2 spaces and grows by 3 per byte, so it wraps after 25 bytes, at 77 characters plus
// the backslash.
constexpr std::size_t kWrapColumn = 76;

// Escaping runs on the UTF-8 bytes: a backslash or quote byte never occurs inside a multi-byte
// character, so none is split.
std::string Quoted(std::u16string_view text) {
  std::string quoted = "\"";
  for (const char c : WideToUtf8(text)) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The text of a string value, when its bytes are exactly one text and its terminator.
std::optional<std::u16string> TerminatedText(std::span<const BYTE> data) {
  if (data.size() < sizeof(char16_t) || data.size() % sizeof(char16_t) != 0) return std::nullopt;
  std::u16string text(data.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), data.data(), data.size());
  if (text.back() != u'\0') return std::nullopt;
  text.pop_back();
  // An inner terminator could not be told from the end of the text, so such data goes out as hex:
  // the units a, 0, b, 0 become hex(1):61,00,00,00,62,00,00,00.
  if (text.find(u'\0') != std::u16string::npos) return std::nullopt;
  return text;
}

// The line arrives holding the value's name and type prefix, so their length counts towards the
// first wrap. Empty data gives the prefix alone.
std::string HexList(std::string line, std::span<const BYTE> data) {
  char byte[4];
  std::string text;
  for (std::size_t index = 0; index < data.size(); ++index) {
    std::snprintf(byte, sizeof byte, "%02x", data[index]);
    line += byte;
    // The last byte gets neither comma nor wrap, so the list never ends in a dangling backslash.
    if (index + 1 == data.size()) break;
    line += ',';
    if (line.size() > kWrapColumn) {
      text += line + "\\\n";
      line = "  ";
    }
  }
  return text + line;
}

// Closes the handle on each way out of ExportKey. Build it only once the open has succeeded.
struct KeyCloser {
  HKEY key;
  ~KeyCloser() { RegCloseKey(key); }
};

LONG ExportValues(HKEY key, std::string& text) {
  DWORD longestName = 0, largestValue = 0;
  for (DWORD index = 0;;) {
    if (const LONG info = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           &longestName, &largestValue, nullptr, nullptr);
        info != ERROR_SUCCESS)
      return info;
    // The reported longest name leaves out the terminator, which the enumeration needs room for.
    std::vector<WCHAR> name(longestName + 1);
    std::vector<BYTE> data(largestValue);
    DWORD chars = static_cast<DWORD>(name.size()), size = largestValue, type = 0;
    // On input chars is the buffer's capacity with the terminator; on success it is the name's
    // length without it.
    const LONG result = RegEnumValueW(key, index, name.data(), &chars, nullptr, &type, data.data(), &size);
    if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (result == ERROR_MORE_DATA) continue;  // changed meanwhile: measure again
    if (result != ERROR_SUCCESS) return result;
    text += FormatExportValue(std::u16string_view(name.data(), chars), type, std::span(data.data(), size)) + "\n";
    // Advanced only after a value is written, so the retry above reads the same index again.
    ++index;
  }
}

LONG SubkeyNames(HKEY key, std::vector<std::u16string>& names) {
  for (DWORD index = 0;; ++index) {
    DWORD longest = 0;
    if (const LONG info = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr);
        info != ERROR_SUCCESS)
      return info;
    std::vector<WCHAR> name(longest + 1);
    DWORD chars = static_cast<DWORD>(name.size());
    const LONG result = RegEnumKeyExW(key, index, name.data(), &chars, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (result != ERROR_SUCCESS) return result;
    names.emplace_back(name.data(), chars);
  }
}

}  // namespace

// A REG_SZ that is not one terminated text falls through to hex(1), and a REG_DWORD that is not
// four bytes long to hex(4), so odd data keeps its exact bytes.
std::string FormatExportValue(std::u16string_view name, DWORD type, std::span<const BYTE> data) {
  std::string line = name.empty() ? "@=" : Quoted(name) + "=";
  if (type == REG_SZ) {
    if (const std::optional<std::u16string> text = TerminatedText(data)) return line + Quoted(*text);
  }
  if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), sizeof value);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return line + "dword:" + digits;
  }
  if (type == REG_BINARY) return HexList(line + "hex:", data);
  return HexList(line + "hex(" + std::to_string(type) + "):", data);
}

LONG ExportKey(const RegistryKeyPath& path, std::string& text) {
  HKEY key = nullptr;
  if (const LONG opened = RegOpenKeyExW(path.hive, path.subkey.c_str(), 0, KEY_READ, &key); opened != ERROR_SUCCESS)
    return opened;
  // The handle stays open while the children are exported, so one handle is held per level of
  // depth.
  const KeyCloser closer{key};
  text += "[" + WideToUtf8(FullKeyPath(path)) + "]\n";
  if (const LONG values = ExportValues(key, text); values != ERROR_SUCCESS) return values;
  text += "\n";
  std::vector<std::u16string> names;
  if (const LONG listed = SubkeyNames(key, names); listed != ERROR_SUCCESS) return listed;
  for (const std::u16string& name : names) {
    // A hive has an empty subkey, so its child is "Software" and not "\Software".
    const RegistryKeyPath child{path.hive, path.subkey.empty() ? name : path.subkey + u'\\' + name};
    const LONG exported = ExportKey(child, text);
    // A key deleted by another process since it was listed is no longer part of the export.
    if (exported != ERROR_SUCCESS && exported != ERROR_FILE_NOT_FOUND) return exported;
  }
  return ERROR_SUCCESS;
}

}  // namespace ombrix::registry
