// The protocol client against a peer played by the test on a pair of pipes: framing of
// messages however the bytes arrive, replies matched by id, events in order, and the end of
// the connection failing what is still pending.
#include "host/chromium/devtools_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <nlohmann/json.hpp>
#include <vector>

namespace ombrix::host::chromium {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The browser's side: reads the client's commands, writes raw bytes back.
class FakePeer {
 public:
  FakePeer() {
    int commands[2], messages[2];
    EXPECT_EQ(pipe2(commands, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(messages, O_CLOEXEC), 0);
    // The peer keeps the read end of one pipe and the write end of the other. The opposite ends go
    // to the connection under test, and the destructor here leaves those two open.
    m_commandRead = commands[0];
    clientWrite = commands[1];
    clientRead = messages[0];
    m_messageWrite = messages[1];
  }
  ~FakePeer() {
    close(m_commandRead);
    CloseOwnEnd();
  }
  // The next command the client wrote, parsed.
  json ReadCommand() {
    // Reading one byte at a time stops exactly behind the terminating NUL, so a following command
    // stays in the pipe. The call blocks until a command is complete; if the pipe ends before any
    // byte came, the parse throws on the empty text.
    std::string text;
    char c;
    while (read(m_commandRead, &c, 1) == 1 && c != '\0') text += c;
    return json::parse(text);
  }
  // The pipe is in blocking mode, so a write larger than its free space waits until the client has
  // read enough.
  void Write(std::string_view bytes) { ASSERT_EQ(write(m_messageWrite, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void CloseOwnEnd() {
    if (m_messageWrite >= 0) close(m_messageWrite);
    // The reset keeps the destructor from closing the descriptor again after a test closed it
    // early; by then the number could belong to another file.
    m_messageWrite = -1;
  }
  int clientWrite = -1;
  int clientRead = -1;

 private:
  int m_commandRead = -1;
  int m_messageWrite = -1;
};

// Lets a test wait for events that the connection's callback may add from another thread; the
// mutex guards the list on both sides.
class EventLog {
 public:
  void Add(const DevToolsEvent& event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(event.method + "|" + event.params + "|" + event.sessionId);
    m_changed.notify_all();
  }
  // After five seconds this returns whatever has arrived, so a lost event shows up in the caller's
  // comparison instead of hanging the test.
  std::vector<std::string> WaitFor(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, 5s, [&] { return m_events.size() >= count; });
    return m_events;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_events;
};

// A NUL ends a message. dump() escapes control characters inside strings, so the terminator cannot
// occur within the JSON itself.
std::string Frame(const json& message) { return message.dump() + std::string(1, '\0'); }

struct FramingCase {
  const char* name;
  std::size_t chunk;  // bytes per write; 0 for all messages in one write
};

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, EventsArriveWholeAndInOrderHoweverTheBytesAreSplit) {
  FakePeer peer;
  EventLog log;
  // The callback refers to the log, which is declared before the connection and therefore outlives
  // it.
  DevToolsConnection connection(peer.clientWrite, peer.clientRead, [&](const DevToolsEvent& e) { log.Add(e); });
  std::string bytes;
  std::vector<std::string> expected;
  for (int n = 0; n < 5; ++n) {
    // The text grows from empty at n = 0 to 160000 characters at n = 4, so the stream has both
    // tiny messages and ones larger than a default Linux pipe holds.
    const json params = {{"n", n}, {"text", std::string(static_cast<std::size_t>(n) * 40000, 'x')}};
    const std::string session = n % 2 ? "S" + std::to_string(n) : "";
    json event = {{"method", "Test.event" + std::to_string(n)}, {"params", params}};
    // Events with an even n carry no sessionId key at all, and the log must then show an empty
    // session.
    if (!session.empty()) event["sessionId"] = session;
    bytes += Frame(event);
    expected.push_back("Test.event" + std::to_string(n) + "|" + params.dump() + "|" + session);
  }
  // A chunk of 0 becomes the full size, so the loop below writes once. Otherwise substr shortens
  // the last piece to what is left.
  const std::size_t chunk = GetParam().chunk ? GetParam().chunk : bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += chunk) peer.Write(std::string_view(bytes).substr(at, chunk));
  EXPECT_EQ(log.WaitFor(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Writes, Framing,
                         testing::Values(FramingCase{"AllAtOnce", 0}, FramingCase{"ByteByByte", 1},
                                         FramingCase{"OddChunks", 7919}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DevToolsConnection, RepliesAreMatchedByIdWhateverTheirOrder) {
  FakePeer peer;
  DevToolsConnection connection(peer.clientWrite, peer.clientRead, nullptr);
  struct Case {
    std::string method;
    json reply;  // without its id
    bool ok;
    std::string text;  // the result, or the error message
  };
  const std::vector<Case> cases = {
      {"A.first", {{"result", {{"value", 1}}}}, true, R"({"value":1})"},
      {"B.second", {{"error", {{"code", -32601}, {"message", "'B.second' wasn't found"}}}}, false, "'B.second' wasn't found"},
      {"C.third", {{"result", json::object()}}, true, "{}"},
  };
  std::vector<std::future<DevToolsReply>> replies;
  std::vector<json> commands;
  for (const Case& c : cases) {
    // A promise can be moved but not copied. Sharing it keeps the lambda copyable, as a
    // std::function requires.
    auto promise = std::make_shared<std::promise<DevToolsReply>>();
    replies.push_back(promise->get_future());
    connection.Send(c.method, R"({"p": true})", c.method == "B.second" ? "SESSION" : "",
                    [promise](DevToolsReply r) { promise->set_value(std::move(r)); });
    // Reading the command right after its Send keeps commands[n] paired with cases[n], whose id
    // the reply needs.
    commands.push_back(peer.ReadCommand());
    EXPECT_EQ(commands.back()["method"], c.method);
    EXPECT_EQ(commands.back()["params"], json({{"p", true}}));
    EXPECT_EQ(commands.back().value("sessionId", ""), c.method == "B.second" ? "SESSION" : "");
  }
  // Replies go out for cases 2, 1, 0, the reverse of the sending order, so matching them by
  // arrival would give the wrong results. The decrement inside the condition keeps the unsigned
  // index from wrapping.
  for (std::size_t n = cases.size(); n-- > 0;) {
    json reply = cases[n].reply;
    reply["id"] = commands[n]["id"];
    peer.Write(Frame(reply));
  }
  for (std::size_t n = 0; n < cases.size(); ++n) {
    ASSERT_EQ(replies[n].wait_for(5s), std::future_status::ready) << cases[n].method;
    const DevToolsReply reply = replies[n].get();
    EXPECT_EQ(reply.ok, cases[n].ok) << cases[n].method;
    EXPECT_EQ(cases[n].ok ? json::parse(reply.result).dump() : reply.error, cases[n].text) << cases[n].method;
  }
}

TEST(DevToolsConnection, TheEndOfTheConnectionFailsPendingAndLaterCommands) {
  FakePeer peer;
  DevToolsConnection connection(peer.clientWrite, peer.clientRead, nullptr);
  auto promise = std::make_shared<std::promise<DevToolsReply>>();
  auto pending = promise->get_future();
  connection.Send("Never.answered", "{}", "", [promise](DevToolsReply r) { promise->set_value(std::move(r)); });
  // Taking the command out first proves that it was sent, so it is pending when the peer's end
  // closes.
  peer.ReadCommand();
  peer.CloseOwnEnd();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(pending.get().ok);
  EXPECT_TRUE(connection.WaitUntilClosed(5s));
  EXPECT_FALSE(connection.Call("Too.late").ok);
}

TEST(DevToolsConnection, ParametersThatAreNotAnObjectAreRefusedWithoutSending) {
  FakePeer peer;
  DevToolsConnection connection(peer.clientWrite, peer.clientRead, nullptr);
  // Empty text, an array, a cut-off object and a number. The peer stays silent, so the error has
  // to come from the client itself.
  for (const char* params : {"", "[1]", "{\"open\":", "42"}) {
    const DevToolsReply reply = connection.Call("Any.method", params);
    EXPECT_FALSE(reply.ok) << params;
    EXPECT_NE(reply.error.find("not a JSON object"), std::string::npos) << params;
  }
}

}  // namespace
}  // namespace ombrix::host::chromium
