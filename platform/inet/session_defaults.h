// What a new internet session starts with: the connect and receive time-outs that the user's
// "Internet Settings" key gives (DWORD values ConnectTimeout and ReceiveTimeout, in
// milliseconds, under HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings), else
// the built-in ones; and the proxy of the session's access type.
#pragma once

#include "platform/base/types.h"
#include "platform/inet/url_fetch.h"

namespace ombrix::inet {

inline constexpr const char16_t* kInternetSettingsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// accessType is one of the INTERNET_OPEN_TYPE_* values; proxy and bypass count only with
// INTERNET_OPEN_TYPE_PROXY.
FetchSettings SessionDefaults(DWORD accessType, LPCWSTR proxy, LPCWSTR bypass);

}  // namespace ombrix::inet
