/*
 * Wraps the registry API for the tests, so that they can work with string objects and handles that
 * close themselves. Strings go in through StringBytes, which adds the terminator, and QueryString
 * takes it off again.
 */
#include "tests/platform/registry/registry_test_helpers.h"

#include <cstring>

#include "platform/base/winerror.h"

namespace ombrix::test {

ScopedKey::~ScopedKey() {
  if (m_key) RegCloseKey(m_key);
}

// Closes a key still held before giving out the address, so one ScopedKey can serve several calls
// in turn.
HKEY* ScopedKey::put() {
  if (m_key) RegCloseKey(m_key);
  m_key = nullptr;
  return &m_key;
}

std::vector<BYTE> StringBytes(std::u16string_view text) {
  // One unit more than the text, zero-filled, is the terminator: "1" becomes 31 00 00 00.
  std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(bytes.data(), text.data(), text.size() * sizeof(char16_t));
  return bytes;
}

LONG CreateKey(HKEY parent, const std::u16string& path, ScopedKey& key, DWORD* disposition) {
  return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         key.put(), disposition);
}

LONG SetString(HKEY key, const std::u16string& name, std::u16string_view text, DWORD type) {
  const std::vector<BYTE> bytes = StringBytes(text);
  return RegSetValueExW(key, name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

LONG QueryString(HKEY key, const std::u16string& name, std::u16string& text) {
  // The first call asks only for the size, the second fetches the data. On an error text keeps its
  // old content.
  DWORD size = 0;
  LONG result = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size);
  if (result != ERROR_SUCCESS) return result;
  std::vector<BYTE> bytes(size);
  result = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, bytes.data(), &size);
  if (result != ERROR_SUCCESS) return result;
  // Whole characters only: of 3 bytes the last is dropped. At most one terminator is removed.
  text.assign(size / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  if (!text.empty() && text.back() == u'\0') text.pop_back();
  return ERROR_SUCCESS;
}

bool KeyExists(HKEY parent, const std::u16string& path) {
  ScopedKey key;
  // False for each kind of error, not just for a missing key.
  return RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

}  // namespace ombrix::test
