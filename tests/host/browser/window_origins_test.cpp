// A script reads another window's document only when both have one origin (scheme, host and
// port); across origins it gets a permission error, and the few members a browser leaves open
// (the frames, parent, top, setting location) stay usable.
#include "host/browser/window_origin.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::Utf8ToWide;
using ombrix::test::BrowserTest;

TEST(WindowOrigin, SchemeHostAndPortWithTheirDefaults) {
  struct Case {
    const char16_t* url;
    const char16_t* origin;  // nullptr: none of its own
  };
  const Case cases[] = {
      {u"http://Example.TEST/a/b.html?q#f", u"http://example.test:80"},
      {u"http://example.test:8080/", u"http://example.test:8080"},
      {u"https://example.test/x", u"https://example.test:443"},
      {u"http://user:secret@example.test:81/x", u"http://example.test:81"},
      {u"http://[::1]/x", u"http://[::1]:80"},
      {u"http://[::1]:99/x", u"http://[::1]:99"},
      {u"file:///home/me/a.html", u"file:"},
      {u"FILE:///etc/hostname", u"file:"},
      {u"about:blank", nullptr},
      {u"javascript:1", nullptr},
      {u"", nullptr},
  };
  for (const Case& test : cases) {
    const auto origin = ombrix::host::OriginOf(test.url);
    if (test.origin == nullptr) {
      EXPECT_FALSE(origin) << ombrix::WideToUtf8(test.url);
    } else {
      EXPECT_EQ(origin.value_or(u"(none)"), test.origin) << ombrix::WideToUtf8(test.url);
    }
  }
}

class WindowOrigins : public BrowserTest {
 protected:
  // A page of the fixture's server that frames url, and reads the frame after it loaded.
  void OpenFraming(const std::string& url) {
    fixture.server().ServeText("/framing.html", "text/html",
                               "<html><body><iframe src=\"" + url + "\"></iframe></body></html>");
    OpenRecorded();
    NavigateAndWait(Utf8ToWide(fixture.server().Url("/framing.html")));
  }
  std::u16string Try(const std::u16string& expression) {
    return Evaluate(u"(function () { try { return String(" + expression + u"); } catch (e) { return 'refused: ' + e.message; } })()");
  }
  // Every way to the frame's window gives the same object, whatever its origin.
  void ExpectOneWindowObject() {
    const char16_t* same[] = {
        u"frames[0] === frames[0]",
        u"window[0] === frames[0]",
        u"document.getElementsByTagName('iframe')[0].contentWindow === frames[0]",
        u"frames[0].parent.frames[0] === frames[0]",
        u"frames[0].top === frames[0].parent",
    };
    for (const char16_t* expression : same) EXPECT_EQ(Try(expression), u"true") << ombrix::WideToUtf8(expression);
  }
};

TEST_F(WindowOrigins, AFrameOfAnotherOriginKeepsItsDocument) {
  ombrix::test::LocalHttpServer other;
  other.ServeText("/inner.html", "text/html", "<html><head><title>inner secret</title></head><body>"
                                              "<script>var secret = 42;</script></body></html>");
  OpenFraming(other.Url("/inner.html"));
  const char16_t* refused[] = {u"frames[0].document.title", u"frames[0].secret", u"frames[0].location.href",
                               u"frames[0].added = 1"};
  for (const char16_t* expression : refused) EXPECT_EQ(Try(expression), u"refused: Permission denied") << ombrix::WideToUtf8(expression);
  EXPECT_EQ(Try(u"frames.length"), u"1");
  EXPECT_EQ(Try(u"frames[0].parent.frames.length"), u"1");
  EXPECT_EQ(Try(u"frames[0].top.frames[0].frames.length"), u"0");
  ExpectOneWindowObject();
  EXPECT_EQ(Try(u"document.getElementsByTagName('iframe')[0].contentWindow.document"), u"refused: Permission denied");
}

TEST_F(WindowOrigins, AFrameOfTheSameOriginIsOpen) {
  fixture.server().ServeText("/inner.html", "text/html",
                             "<html><head><title>inner</title></head><body><script>var shared = 7;"
                             "function readAdded() { return typeof added + ' ' + added; }</script></body></html>");
  OpenFraming(fixture.server().Url("/inner.html"));
  EXPECT_EQ(Try(u"frames[0].document.title"), u"inner");
  EXPECT_EQ(Try(u"frames[0].shared"), u"7");
  ExpectOneWindowObject();
  EXPECT_EQ(Try(u"(frames[0].shared = 8, document.getElementsByTagName('iframe')[0].contentWindow.shared)"), u"8");
  // A new global, which the frame's own scripts see.
  EXPECT_EQ(Try(u"(frames[0].added = 'by the parent', frames[0].added)"), u"by the parent");
  EXPECT_EQ(Try(u"frames[0].readAdded()"), u"string by the parent");
}

TEST_F(WindowOrigins, ABlankFrameTakesItsParentsOrigin) {
  OpenFraming("about:blank");
  EXPECT_EQ(Try(u"typeof frames[0].document"), u"object");
}

}  // namespace
