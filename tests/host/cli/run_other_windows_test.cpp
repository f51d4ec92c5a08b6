// A page and the window it opened, which runs on a thread of its own, as `ombrix run` reports
// them on pages of the local test server: postMessage's data arrives as a copy, with the
// sender's origin and a source to answer (chromium logs the same lines for these pages), a
// message for another origin is dropped; each uses the other's document and globals.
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

struct Piece {
  const char* text;
  bool present;
};

void ExpectPieces(const ChildResult& result, std::initializer_list<Piece> pieces) {
  ASSERT_EQ(result.exitCode, 0) << result.output;
  for (const Piece& piece : pieces)
    EXPECT_EQ(result.output.find(piece.text) != std::string::npos, piece.present) << piece.text << "\n" << result.output;
}

class RunOtherWindows : public testing::Test {
 protected:
  ChildResult Run(const std::string& path) {
    return RunChild(BuiltFile("bin/ombrix"),
                    {"run", "--json", "--registry", machine.registry().string(), "--timeout", "20", server.Url(path)});
  }
  IsolatedMachine machine;
  LocalHttpServer server;
};

TEST_F(RunOtherWindows, AnOpenedWindowAndItsOpenerTalk) {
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
  ExpectPieces(Run("/opener.html"),
               {
                   {R"("text": "opener got {\"step\":1,\"list\":[1,\"two\",null,{\"n\":2.5}]} true talker function")", true},
                   {R"("text": "opener got {\"step\":3,\"back\":{\"step\":2,\"text\":\"a \\\"quoted\\\" word\"},\"same\":true} true talker function")",
                    true},
                   {"for another origin", false},
                   {"before it loaded", false},
               });
}

TEST_F(RunOtherWindows, EachUsesTheOthersDocumentAndGlobals) {
  server.ServeText("/writer.html", "text/html",
                   "<html><head><title>writer</title></head><body><p id=\"out\">none</p><script>"
                   "var w = open('written.html', 'written');"
                   "addEventListener('message', function () {"
                   "  console.log(document.getElementById('out').innerHTML, w.document.title, w.answer,"
                   "              w.document.getElementsByTagName('li').length);"
                   "});</script></body></html>");
  server.ServeText("/written.html", "text/html",
                   "<html><head><title>written</title></head><body><ul><li>1</li><li>2</li></ul><script>"
                   "var answer = 42;"
                   "opener.document.getElementById('out').innerHTML = 'from ' + document.title + ' to ' + opener.document.title;"
                   "opener.postMessage('done', '*');</script></body></html>");
  ExpectPieces(Run("/writer.html"), {{R"("text": "from written to writer written 42 2")", true}});
}

}  // namespace
