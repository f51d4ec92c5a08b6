// What the update check's tests share: a private machine whose endpoint settings point at a
// local test server; a silent server is given up after kShortReceiveTimeoutMs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "addon/module/module_helpers.h"
#include "addon/settings/endpoint_settings.h"
#include "addon/settings/registry_settings.h"
#include "platform/base/text_conversion.h"
#include "tests/support/internet_settings.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace ombrix::test {

inline constexpr DWORD kShortReceiveTimeoutMs = 400;
inline constexpr const char16_t* kTestHomePage = u"http://home.test/download";

inline void SetEndpoint(const char16_t* name, const std::string& url) {
  CRegistrySettings(kSettingsBasePath).WriteString(ombrix::Utf8ToWide(url), kEndpointsSection, name);
}

// The module's version text as the version file's bytes.
inline std::string VersionFileBody() { return ombrix::WideToAnsi(GetModuleVersionText()); }

class UpdateMachine {
 public:
  UpdateMachine() { SetEndpoint(u"HomePageUrl", ombrix::WideToUtf8(kTestHomePage)); }
  LocalHttpServer& server() { return m_server; }
  // Serves body (with status) at path as the version file and points the setting at it.
  std::string ServeVersionFile(const std::string& body, int status = 200, const std::string& path = "/version2.txt") {
    m_server.ServeText(path, "text/plain", body, status);
    SetEndpoint(u"UpdateFileUrl", m_server.Url(path));
    return m_server.Url(path);
  }

 private:
  IsolatedMachine m_machine;
  LocalHttpServer m_server;
};

}  // namespace ombrix::test
