// A session's starting time-outs come from the user's Internet Settings, and its access type
// chooses the proxy.
#include "platform/inet/session_defaults.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/base/text_conversion.h"
#include "platform/inet/wininet.h"
#include "platform/registry/registry.h"
#include "tests/support/internet_settings.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace std::chrono_literals;
using ombrix::inet::ProxyMode;
using ombrix::inet::SessionDefaults;

// Each row stores up to two registry values and states the limits that must result. A missing
// value, a zero and a value of the wrong type all lead to the built-in 10 s for connecting and 30
// s in total, so a session cannot end up without a limit. The two values are independent: with 700
// stored for receiving alone, the total becomes 700 ms while connecting stays at 10 s.
TEST(SessionDefaults, TimeOutsComeFromTheUsersInternetSettings) {
  const struct {
    const char* name;
    std::optional<DWORD> connect, receive;
    DWORD type;
    std::chrono::milliseconds connectTimeout, totalTimeout;
  } cases[] = {
      {"none stored: the built-in bounds", std::nullopt, std::nullopt, REG_DWORD, 10s, 30s},
      {"both stored", 1500, 2500, REG_DWORD, 1500ms, 2500ms},
      {"the receive time-out alone", std::nullopt, 700, REG_DWORD, 10s, 700ms},
      {"zero keeps a bound", 0, 0, REG_DWORD, 10s, 30s},
      {"another type is not a time-out", 5, 5, REG_BINARY, 10s, 30s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so values stored by one row are gone in the next: the third row
    // expects 10 s for connecting although the second stored 1500.
    ombrix::test::IsolatedMachine machine;
    // An empty optional writes nothing, which is a different case from storing zero even though
    // both end at the same limit.
    if (c.connect) ombrix::test::SetInternetSetting(u"ConnectTimeout", *c.connect, c.type);
    if (c.receive) ombrix::test::SetInternetSetting(u"ReceiveTimeout", *c.receive, c.type);
    const auto settings = SessionDefaults(INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr);
    EXPECT_EQ(settings.connectTimeout, c.connectTimeout);
    EXPECT_EQ(settings.totalTimeout, c.totalTimeout);
    // The session answers the same through its options.
    HINTERNET session = InternetOpenW(u"test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    DWORD value = 0, size = sizeof(value);
    ASSERT_TRUE(InternetQueryOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &size));
    // The option reports whole milliseconds in a DWORD, so 30 s is read back as 30000.
    EXPECT_EQ(std::chrono::milliseconds(value), c.totalTimeout);
    InternetCloseHandle(session);
  }
}

// Only INTERNET_OPEN_TYPE_PROXY with a non-empty name uses the proxy argument. The first row
// passes "ignored:1" with the preconfigured type to show that the name is dropped, and the last
// shows that an empty name falls back to the environment and not to a direct connection.
TEST(SessionDefaults, TheAccessTypeChoosesTheProxy) {
  const struct {
    const char* name;
    DWORD accessType;
    const char16_t* proxy;
    const char16_t* bypass;
    ProxyMode mode;
    // The proxy and bypass list expected in the settings; both are empty unless the mode is Named.
    std::string named, exempt;
  } cases[] = {
      {"preconfigured: the environment's", INTERNET_OPEN_TYPE_PRECONFIG, u"ignored:1", nullptr, ProxyMode::Environment, "", ""},
      {"direct: none", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, ProxyMode::Direct, "", ""},
      {"named with a bypass list", INTERNET_OPEN_TYPE_PROXY, u"proxy.test:8080", u"a.test,b.test", ProxyMode::Named,
       "proxy.test:8080", "a.test,b.test"},
      {"named without a proxy: the environment's", INTERNET_OPEN_TYPE_PROXY, u"", nullptr, ProxyMode::Environment, "", ""},
  };
  // One instance serves all the rows, since none of them stores a setting.
  ombrix::test::IsolatedMachine machine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto settings = SessionDefaults(c.accessType, c.proxy, c.bypass);
    EXPECT_EQ(settings.proxyMode, c.mode);
    EXPECT_EQ(settings.proxy, c.named);
    EXPECT_EQ(settings.proxyBypass, c.exempt);
  }
}

// The proxy is a local server that answers the whole address of the request line; the
// address itself is a port nothing listens on, so a direct request is refused.
TEST(SessionDefaults, ANamedProxyCarriesTheRequestAndItsBypassListGoesDirect) {
  ombrix::test::IsolatedMachine machine;
  ombrix::test::LocalHttpServer proxy;
  const std::string target = ombrix::test::RefusedUrl("/version2.txt");
  proxy.ServeText(target, "text/plain", "through the proxy");
  // The proxy is given as host and port without a scheme, the form the session takes.
  const std::u16string proxyName = ombrix::Utf8ToWide("127.0.0.1:" + std::to_string(proxy.port()));
  const struct {
    const char* name;
    const char16_t* bypass;
    // Whether the address can be read at all: true through the proxy, false when the bypass list
    // matches its host and the request goes straight to the refusing port.
    bool read;
  } cases[] = {
      {"through the proxy", nullptr, true},
      {"bypassed: refused", u"127.0.0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HINTERNET session = InternetOpenW(u"test", INTERNET_OPEN_TYPE_PROXY, proxyName.c_str(), c.bypass, 0);
    HINTERNET file = InternetOpenUrlW(session, ombrix::Utf8ToWide(target).c_str(), nullptr, 0, 0, 1);
    // A refused connection already fails the open, so the null handle is the whole result of the
    // bypassed row.
    EXPECT_EQ(file != nullptr, c.read);
    if (file) {
      char body[64] = {};
      DWORD read = 0;
      ASSERT_TRUE(InternetReadFile(file, body, sizeof(body) - 1, &read));
      // Built from the byte count, so the comparison does not depend on a terminator in the data.
      EXPECT_EQ(std::string(body, read), "through the proxy");
      InternetCloseHandle(file);
    }
    // The session is closed after the file handle that was opened from it.
    InternetCloseHandle(session);
  }
}

}  // namespace
