// The user's Internet Settings that sessions start from, set by tests (time-outs in
// milliseconds as DWORD values).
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

}  // namespace ombrix::test
