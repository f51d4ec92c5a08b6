// `ombrix update-check` end to end: the add-on's check against a local server, the message
// it would show, and the address a Yes opens; the environment's proxy is used.
#include <gtest/gtest.h>

#include "addon/module/module_helpers.h"
#include "platform/base/text_conversion.h"
#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

constexpr char kEndpoints[] = "HKCU\\Software\\Brastel\\Ombrix\\v0\\Endpoints";
constexpr char kLatestWithStop[] = "You have the latest version of the Ombrix tool.\n";
constexpr char kLatest[] = "You have the latest version of the Ombrix tool\n";
constexpr char kNew[] = "A new Ombrix version has been found. Click \"Yes\" to go to the download page.\n";
constexpr char kHome[] = "http://home.test/download";
constexpr char kInternetSettings[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

class UpdateCheckCommand : public ::testing::Test {
 protected:
  void SetUp() override { Reg({"set", kEndpoints, "HomePageUrl", "REG_SZ", kHome}); }
  // A server that never answers is given up after this, not after the built-in 30 s; set only
  // around its case, since a loaded machine can take longer for an ordinary request.
  void BoundReceiving(bool bound) {
    if (bound)
      Reg({"set", kInternetSettings, "ReceiveTimeout", "REG_DWORD", "400"});
    else
      Reg({"delete", kInternetSettings, "ReceiveTimeout"});
  }
  void Reg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"reg"});
    ASSERT_EQ(RunChild(BuiltFile("bin/ombrix"), arguments).exitCode, 0);
  }
  ChildResult Check(const std::string& updateFileUrl, const std::string& answer) {
    Reg({"set", kEndpoints, "UpdateFileUrl", "REG_SZ", updateFileUrl});
    std::vector<std::string> arguments{"update-check", "--registry", m_machine.registry().string()};
    if (!answer.empty()) arguments.push_back(answer);
    return RunChild(BuiltFile("bin/ombrix"), arguments);
  }
  // The add-on module's version text, as its version file would hold it.
  static std::string VersionText() { return ombrix::WideToAnsi(GetModuleVersionText()); }

  IsolatedMachine m_machine;
  LocalHttpServer m_server;
};

TEST_F(UpdateCheckCommand, PrintsTheMessageOfEachAnswerAndTheAddressAYesOpens) {
  SilentServer silent;
  const std::string version = VersionText();
  m_server.ServeText("/same.txt", "text/plain", version);
  m_server.ServeText("/newline.txt", "text/plain", version + "\n");
  m_server.ServeText("/long.txt", "text/plain", version + std::string(12000, '#'));
  m_server.ServeText("/missing.txt", "text/html", "<h1>404</h1>", 404);
  const struct {
    const char* name;
    std::string url;
    std::string answer;
    std::string output;
  } cases[] = {
      {"the same version", m_server.Url("/same.txt"), "--yes", kLatest},
      {"a line break after it, Yes", m_server.Url("/newline.txt"), "--yes", std::string(kNew) + kHome + "\n"},
      {"a line break after it, No", m_server.Url("/newline.txt"), "--no", kNew},
      {"a long body, Yes", m_server.Url("/long.txt"), "--yes", std::string(kNew) + kHome + "\n"},
      {"a 404 page, No", m_server.Url("/missing.txt"), "--no", kNew},
      {"a 404 page, unanswered", m_server.Url("/missing.txt"), "", kNew},
      {"a refused connection", RefusedUrl("/version2.txt"), "--yes", kLatestWithStop},
      {"a server that never answers", silent.Url("/version2.txt"), "--yes", kLatestWithStop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool silentServer = c.url == silent.Url("/version2.txt");
    if (silentServer) BoundReceiving(true);
    const ChildResult result = Check(c.url, c.answer);
    if (silentServer) BoundReceiving(false);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.output);
  }
}

TEST_F(UpdateCheckCommand, GoesThroughTheEnvironmentsProxyUnlessTheHostIsExempt) {
  // The version file's address is a port nothing listens on: only the proxy answers it, and
  // it sees the whole address in its request line.
  const std::string target = RefusedUrl("/version2.txt");
  m_server.ServeText(target, "text/plain", VersionText());
  const struct {
    const char* name;
    std::string noProxy;
    std::string output;
    int requests;
  } cases[] = {
      {"through the proxy", "", kLatest, 1},
      {"exempt: refused", "127.0.0.1", kLatestWithStop, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = m_server.requestCount();
    ScopedEnvironment proxy("http_proxy", m_server.Url(""));
    ScopedEnvironment exempt("no_proxy", c.noProxy);
    const ChildResult result = Check(target, "--no");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(m_server.requestCount() - before, c.requests);
  }
}

TEST_F(UpdateCheckCommand, RefusesUnknownArguments) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"update-check", "--maybe"}, {"update-check", "--yes", "--no"}, {"update-check", "--registry"}}) {
    EXPECT_EQ(RunChild(BuiltFile("bin/ombrix"), arguments).exitCode, 2);
  }
}

}  // namespace
