/*
 * Stores and reads settings as registry strings, opening the section's key afresh for each call
 * and closing it through KeyHandle on each return path. The integer calls go through the string
 * ones: WriteInt turns the number into decimal digits, and ReadInt parses back whatever ReadString
 * yields.
 */
#include "addon/settings/registry_settings.h"

#include <climits>
#include <cstring>
#include <string>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"

namespace {

// 1024 wide characters with the terminator.
constexpr DWORD kReadBufferBytes = 2048;

class KeyHandle {
 public:
  KeyHandle() = default;
  ~KeyHandle() {
    if (m_key) RegCloseKey(m_key);
  }
  // Copying is barred because two holders of one HKEY would close it twice.
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  HKEY get() const { return m_key; }
  HKEY* put() { return &m_key; }

 private:
  HKEY m_key = nullptr;
};

bool IsWideSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The leading decimal integer as the C library's wide conversion reads it, kept within int.
int LeadingInteger(const std::u16string& text) {
  std::size_t at = 0;
  while (at < text.size() && IsWideSpace(text[at])) ++at;
  bool negative = false;
  // A sign is consumed even when no digit follows, so "-" alone gives 0.
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
  long long value = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    value = value * 10 + (text[at] - u'0');
    // Stopping just past 2147483648 keeps value from overflowing on long digit runs, yet lets
    // "-2147483648" through whole. "99999999999" stops at 9999999999 and is clamped to 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

void CRegistrySettings::WriteString(const std::u16string& value, const std::u16string& section,
                                    const std::u16string& valueName) {
  KeyHandle key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, key.put(), nullptr) != ERROR_SUCCESS)
    return;
  // The byte count takes in the terminator: "1" is stored as 4 bytes.
  RegSetValueExW(key.get(), valueName.c_str(), 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

std::u16string CRegistrySettings::ReadString(const std::u16string& section, const std::u16string& valueName) {
  KeyHandle key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    return {};
  WCHAR buffer[kReadBufferBytes / sizeof(WCHAR)];
  // Passes the capacity in and gets the data's byte count back; data over 2048 bytes makes the
  // query fail, so nothing is cut short.
  DWORD size = kReadBufferBytes;
  if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    return {};
  // Only the bytes the query returned count; a value without its terminator ends there, and
  // one that fills the whole buffer without a terminator is too long, as a longer one is.
  const std::u16string_view data(buffer, size / sizeof(WCHAR));
  const std::size_t end = data.find(u'\0');
  if (end == std::u16string_view::npos && data.size() == std::size(buffer)) return {};
  return std::u16string(data.substr(0, end));
}

void CRegistrySettings::WriteInt(int value, const std::u16string& section, const std::u16string& valueName) {
  const std::string digits = std::to_string(value);
  WriteString(std::u16string(digits.begin(), digits.end()), section, valueName);
}

int CRegistrySettings::ReadInt(const std::u16string& section, const std::u16string& valueName) {
  const std::u16string text = ReadString(section, valueName);
  // Empty text is caught here because LeadingInteger would make it 0; a stored "-1" looks the same
  // as a missing value.
  return text.empty() ? -1 : LeadingInteger(text);
}
