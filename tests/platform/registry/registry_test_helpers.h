// Small helpers for the registry's tests: an owned key handle and string values as the API
// stores them (child processes come from tests/support/forked_child.h).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/forked_child.h"

namespace ombrix::test {

class ScopedKey {
 public:
  ScopedKey() = default;
  explicit ScopedKey(HKEY key) : m_key(key) {}
  ~ScopedKey();
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  HKEY get() const { return m_key; }
  HKEY* put();
  HKEY release() { return std::exchange(m_key, nullptr); }

 private:
  HKEY m_key = nullptr;
};

// The bytes of a string value: UTF-16LE with its terminator.
std::vector<BYTE> StringBytes(std::u16string_view text);
LONG CreateKey(HKEY parent, const std::u16string& path, ScopedKey& key, DWORD* disposition = nullptr);
LONG SetString(HKEY key, const std::u16string& name, std::u16string_view text, DWORD type = REG_SZ);
// The value's text without its terminator, or the error code of the query.
LONG QueryString(HKEY key, const std::u16string& name, std::u16string& text);
bool KeyExists(HKEY parent, const std::u16string& path);

}  // namespace ombrix::test
