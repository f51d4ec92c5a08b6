/*
 * Starts from the defaults of ScriptLimits and replaces each one for which the user's key holds a
 * usable DWORD; without the key the defaults come back as they are.
 */
#include "host/browser/script_limit_settings.h"

#include <optional>

#include "platform/base/winerror.h"
#include "platform/registry/registry.h"

namespace ombrix::host {
namespace {

std::optional<DWORD> NumberValue(HKEY key, const char16_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  // A value longer than four bytes fails in the call itself; the type and size tests turn away
  // shorter ones and strings that happen to fit.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

script::ScriptLimits ReadScriptLimits() {
  script::ScriptLimits limits;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kBrowserSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return limits;
  if (const auto time = NumberValue(key, u"ScriptTimeLimit")) limits.runningTime = std::chrono::milliseconds(*time);
  // The shift by 20 turns MiB into bytes, so 512 becomes 536 870 912. Zero keeps the default here,
  // while the other two limits accept it.
  if (const auto memory = NumberValue(key, u"ScriptMemoryLimit"); memory && *memory > 0)
    limits.heapBytes = std::size_t{*memory} << 20;
  if (const auto nodes = NumberValue(key, u"DocumentNodeLimit")) limits.documentNodes = *nodes;
  RegCloseKey(key);
  return limits;
}

}  // namespace ombrix::host
