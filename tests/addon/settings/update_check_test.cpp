// The update check against a local HTTP server: what the download reads, and which message
// each answer of the server gives.
#include "addon/settings/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/user/message_box.h"
#include "tests/addon/settings/update_fixture.h"

namespace {

using namespace ombrix::test;

// How the other side behaves: it serves a file, refuses the connection, or accepts the request and
// never answers.
enum class Server { VersionFile, Refused, Silent };

struct DownloadCase {
  const char* name;
  Server server;
  std::string body;  // with Server::VersionFile
  // Matters only when a file is served; the other two kinds carry 0.
  int status;
  // Whether the download reports success. An error page counts as read, because the HTTP status is
  // not looked at; only a connection that fails or times out gives false.
  bool read;
  // At most 9999 bytes are kept, so a body of 12000 loses its last 2001. The text also ends at the
  // first NUL: the eight bytes of "0.4", NUL and "junk" give "0.4".
  std::string text;  // what the download gives
};

std::vector<DownloadCase> DownloadCases() {
  const std::string version = VersionFileBody();
  return {
      {"the version text", Server::VersionFile, version, 200, true, version},
      {"with a line break", Server::VersionFile, version + "\r\n", 200, true, version + "\r\n"},
      {"12000 bytes cut at 9999", Server::VersionFile, std::string(12000, 'v'), 200, true, std::string(9999, 'v')},
      {"exactly 9999 bytes", Server::VersionFile, std::string(9999, 'w'), 200, true, std::string(9999, 'w')},
      {"an error page", Server::VersionFile, "<h1>Not Found</h1>", 404, true, "<h1>Not Found</h1>"},
      {"ANSI text", Server::VersionFile, "caf\xE9", 200, true, "caf\xE9"},
      {"a NUL ends the text", Server::VersionFile, std::string("0.4\0junk", 8), 200, true, "0.4"},
      {"a refused connection", Server::Refused, "", 0, false, ""},
      {"a server that never answers", Server::Silent, "", 0, false, ""},
  };
}

// Each case's file at a path of its own, so that one server serves them all.
std::string UrlOf(const DownloadCase& c, std::size_t index, UpdateMachine& machine, SilentServer& silent) {
  switch (c.server) {
    case Server::VersionFile:
      return machine.ServeVersionFile(c.body, c.status, "/case" + std::to_string(index) + ".txt");
    case Server::Refused: return RefusedUrl("/version2.txt");
    case Server::Silent: return silent.Url("/version2.txt");
  }
  // Not reached for the three kinds above; it gives the function a value on every path.
  return {};
}

TEST(DownloadTextFile, ReadsOneBufferOfTheBodyOrFails) {
  UpdateMachine machine;
  SilentServer silent;
  const std::vector<DownloadCase> cases = DownloadCases();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const DownloadCase& c = cases[index];
    SCOPED_TRACE(c.name);
    // Starts non-empty, so the failing cases also show that the text is emptied and not left as it
    // was.
    std::u16string text = u"stale";
    std::optional<ScopedInternetSetting> bound;
    // Only the silent server needs the shorter time-out. The setting lasts until the end of this
    // round, so the following cases run without it.
    if (c.server == Server::Silent) bound.emplace(u"ReceiveTimeout", kShortReceiveTimeoutMs);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(DownloadTextFile(ombrix::Utf8ToWide(UrlOf(c, index, machine, silent)), text), c.read);
    // The body's bytes are taken as ANSI, so the expected text goes through the same conversion;
    // the single byte E9 is not valid UTF-8 on its own.
    EXPECT_EQ(text, ombrix::AnsiToWide(c.text));
    // The silent server is given up after the user's receive time-out, not the built-in 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  }
}

// The message boxes the check shows, answered as given.
struct ShownMessages {
  // Used for the Yes/No question only; a plain notice is answered with OK whatever stands here.
  int answer = IDOK;
  std::vector<std::pair<std::u16string, UINT>> shown;
  // The callback keeps a pointer to this object, so the object has to outlive the check that uses
  // it.
  UpdateMessageBox box() {
    return [this](const std::u16string& text, UINT type) {
      shown.emplace_back(text, type);
      return type == MB_YESNO ? answer : IDOK;
    };
  }
};

struct DecisionCase {
  const char* name;
  Server server;
  std::string body;
  int status;
  // Cases that expect a plain notice carry IDYES on purpose: it must have no effect and open no
  // page.
  int answer;
  std::u16string message;
  UINT type;
  std::u16string urlToOpen;
};

// The body is compared with the module's version text exactly, not as a number. A trailing line
// break, an older version, an empty body and the text of a 404 page therefore all count as a new
// version, and only a failed download gives the failure message.
std::vector<DecisionCase> DecisionCases() {
  const std::string version = VersionFileBody();
  const std::u16string home = kTestHomePage;
  return {
      {"the same version", Server::VersionFile, version, 200, IDYES, kUpToDateText, MB_OK, u""},
      {"a trailing line break, Yes", Server::VersionFile, version + "\n", 200, IDYES, kNewVersionText, MB_YESNO, home},
      {"another version, No", Server::VersionFile, "99.0", 200, IDNO, kNewVersionText, MB_YESNO, u""},
      {"an older version, Yes", Server::VersionFile, "0.0.1", 200, IDYES, kNewVersionText, MB_YESNO, home},
      {"a long body", Server::VersionFile, version + std::string(12000, ' '), 200, IDNO, kNewVersionText, MB_YESNO, u""},
      {"a 404 page", Server::VersionFile, "missing", 404, IDYES, kNewVersionText, MB_YESNO, home},
      {"an empty body", Server::VersionFile, "", 200, IDNO, kNewVersionText, MB_YESNO, u""},
      {"refused", Server::Refused, "", 0, IDYES, kUpdateFailedText, MB_OK, u""},
      {"silent", Server::Silent, "", 0, IDYES, kUpdateFailedText, MB_OK, u""},
  };
}

TEST(CheckForUpdate, EachAnswerOfTheServerGivesItsMessage) {
  UpdateMachine machine;
  SilentServer silent;
  const std::vector<DecisionCase> cases = DecisionCases();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const DecisionCase& c = cases[index];
    SCOPED_TRACE(c.name);
    // Borrowed only to let UrlOf set up the server; the last two fields are not used here.
    const DownloadCase download{c.name, c.server, c.body, c.status, true, ""};
    SetEndpoint(u"UpdateFileUrl", UrlOf(download, index, machine, silent));
    std::optional<ScopedInternetSetting> bound;
    if (c.server == Server::Silent) bound.emplace(u"ReceiveTimeout", kShortReceiveTimeoutMs);
    ShownMessages messages;
    messages.answer = c.answer;
    std::u16string urlToOpen;
    CheckForUpdate(messages.box(), urlToOpen);
    // Exactly one message per check. This is an assertion because the next lines read the first
    // entry.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].first, c.message);
    EXPECT_EQ(messages.shown[0].second, c.type);
    EXPECT_EQ(urlToOpen, c.urlToOpen);
  }
}

TEST(CheckForUpdate, TheVersionFileIsFetchedAfreshEveryTime) {
  UpdateMachine machine;
  machine.ServeVersionFile(VersionFileBody());
  // The address stays the same in both rounds, so an answer from a cache would leave the server's
  // count at 1.
  for (int round = 0; round < 2; ++round) {
    ShownMessages messages;
    std::u16string urlToOpen;
    CheckForUpdate(messages.box(), urlToOpen);
  }
  EXPECT_EQ(machine.server().requestCount(), 2) << "no cached copy answers the second check";
}

}  // namespace
