// postMessage between a page and the window it opened, which runs on a thread of its own, as
// `ombrix run` reports it on pages of the local test server: the data arrives as a copy, with
// the sender's origin and a source to answer, and a message for another origin is dropped.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

std::string Page(const std::string& script) {
  return "<html><head><title>t</title></head><body><script>" + script + "</script></body></html>";
}

TEST(RunWindowMessages, AnOpenedWindowAndItsOpenerTalk) {
  IsolatedMachine machine;
  LocalHttpServer server;
  // The opener answers the first message through its source; the opened window sends back
  // what it got, and also a message for another origin.
  server.ServeText("/opener.html", "text/html",
                   Page("var popup = open('opened.html', 'talker');"
                        "addEventListener('message', function (e) {"
                        "  console.log('opener got', JSON.stringify(e.data), String(e.origin === location.origin),"
                        "              e.source.name, typeof e.source.postMessage);"
                        "  if (e.data.step === 1) e.source.postMessage({step: 2, text: 'a \"quoted\" word'}, location.origin);"
                        "});"
                        "popup.postMessage('before it loaded, elsewhere', 'http://other.example');"));
  server.ServeText("/opened.html", "text/html",
                   Page("addEventListener('message', function (e) {"
                        "  opener.postMessage({step: 3, back: e.data, same: e.origin === location.origin}, '*'); });"
                        "opener.postMessage('for another origin', 'http://other.example');"
                        "opener.postMessage({step: 1, list: [1, 'two', null, {n: 2.5}]}, '*');"));
  const ChildResult result = RunChild(BuiltFile("bin/ombrix"), {"run", "--json", "--registry", machine.registry().string(),
                                                                "--timeout", "20", server.Url("/opener.html")});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  struct Piece {
    const char* text;
    bool present;
  };
  const Piece pieces[] = {
      {R"("text": "opener got {\"step\":1,\"list\":[1,\"two\",null,{\"n\":2.5}]} true talker function")", true},
      {R"("text": "opener got {\"step\":3,\"back\":{\"step\":2,\"text\":\"a \\\"quoted\\\" word\"},\"same\":true} true talker function")",
       true},
      {"for another origin", false},
      {"before it loaded", false},
  };
  for (const Piece& piece : pieces)
    EXPECT_EQ(result.output.find(piece.text) != std::string::npos, piece.present) << piece.text << "\n" << result.output;
}

}  // namespace
