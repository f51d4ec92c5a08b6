// The add-on's settings store: string values under the current user's base key, one subkey
// per section, every value a REG_EXPAND_SZ string with its terminator (integers as decimal
// text). Each instance is short-lived and used by one thread; nothing is cached, so a value
// written is seen by the next read anywhere. Failures are never reported: a failed read
// answers the empty string (ReadInt -1), a failed write leaves the old value.
#pragma once

#include <string>

// The base key of the add-on's settings under HKEY_CURRENT_USER.
inline constexpr const char16_t* kSettingsBasePath = u"Software\\Brastel\\Ombrix\\v0";
inline constexpr const char16_t* kOptionsSection = u"Options";
// "1": the script debugger is not attached (readers test for 1 exactly; missing reads -1).
inline constexpr const char16_t* kDisableDebuggerValue = u"DisableDebugger";

class CRegistrySettings {
 public:
  explicit CRegistrySettings(std::u16string basePath) : m_strBasePath(std::move(basePath)) {}

  // Creates the section's key when needed.
  void WriteString(const std::u16string& value, const std::u16string& section, const std::u16string& valueName);
  // Opens the section only (a missing key is not created); a value of 1024 characters or
  // more, like a missing one, reads as the empty string. The stored type is not checked.
  std::u16string ReadString(const std::u16string& section, const std::u16string& valueName);
  void WriteInt(int value, const std::u16string& section, const std::u16string& valueName);
  // -1 for an empty or missing value; else the leading decimal integer of the text (white
  // space and a sign before it accepted; text without digits reads 0).
  int ReadInt(const std::u16string& section, const std::u16string& valueName);

 private:
  std::u16string SectionKey(const std::u16string& section) const { return m_strBasePath + u'\\' + section; }

  std::u16string m_strBasePath;
};
