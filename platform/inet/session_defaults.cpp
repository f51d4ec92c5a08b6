/*
 * Builds a session's settings in layers: it starts from the defaults in FetchSettings, lets the
 * user's registry values replace the time-outs, then sets the proxy from the access type.
 */
#include "platform/inet/session_defaults.h"

#include "platform/base/text_conversion.h"
#include "platform/inet/wininet.h"
#include "platform/registry/registry.h"

namespace ombrix::inet {
namespace {

// A zero or missing value keeps the built-in bound: no session waits without one.
void ReadTimeout(HKEY key, LPCWSTR name, std::chrono::milliseconds& timeout) {
  DWORD value = 0, type = 0, size = sizeof(value);
  // The size and type checks refuse a value that is not a real DWORD, which leaves timeout
  // untouched.
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof(value) && value > 0)
    timeout = std::chrono::milliseconds(value);
}

void ReadUserTimeouts(FetchSettings& settings) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kInternetSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  ReadTimeout(key, u"ConnectTimeout", settings.connectTimeout);
  ReadTimeout(key, u"ReceiveTimeout", settings.totalTimeout);
  RegCloseKey(key);
}

}  // namespace

FetchSettings SessionDefaults(DWORD accessType, LPCWSTR proxy, LPCWSTR bypass) {
  FetchSettings settings;
  ReadUserTimeouts(settings);
  // A named-proxy type with a null or empty name matches neither branch, so proxyMode stays as
  // FetchSettings initialises it.
  if (accessType == INTERNET_OPEN_TYPE_DIRECT) {
    settings.proxyMode = ProxyMode::Direct;
  } else if (accessType == INTERNET_OPEN_TYPE_PROXY && proxy && *proxy) {
    settings.proxyMode = ProxyMode::Named;
    settings.proxy = WideToUtf8(proxy);
    settings.proxyBypass = bypass ? WideToUtf8(bypass) : std::string();
  }
  return settings;
}

}  // namespace ombrix::inet
