// The user's Internet Settings that sessions start from, set by tests (time-outs in
// milliseconds as DWORD values). A short bound is set only around the requests that need it:
// on a loaded machine an ordinary local request can take longer than such a bound.
#pragma once

#include <gtest/gtest.h>

#include "platform/inet/session_defaults.h"
#include "platform/registry/registry.h"

namespace ombrix::test {

inline void SetInternetSetting(const char16_t* name, DWORD value, DWORD type = REG_DWORD) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ombrix::inet::kInternetSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

// A setting for the life of the object, removed afterwards (so that it bounds only what the
// object's scope opens).
class ScopedInternetSetting {
 public:
  ScopedInternetSetting(const char16_t* name, DWORD value) : m_name(name) { SetInternetSetting(name, value); }
  ~ScopedInternetSetting() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ombrix::inet::kInternetSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
    RegDeleteValueW(key, m_name);
    RegCloseKey(key);
  }
  ScopedInternetSetting(const ScopedInternetSetting&) = delete;
  ScopedInternetSetting& operator=(const ScopedInternetSetting&) = delete;

 private:
  const char16_t* m_name;
};

}  // namespace ombrix::test
