// Pages from the network never reach the user's files: a file: script or frame of such a page
// is refused with a recorded error; file: pages keep their file: scripts and frames.
#include <fstream>

#include "host/browser/local_resource_policy.h"
#include "platform/base/text_conversion.h"
#include "tests/host/browser/browser_test_support.h"

namespace {

using ombrix::Utf8ToWide;
using ombrix::test::BrowserTest;

// Only a file: resource depends on the page, and then the page must be file: itself; an empty
// address and about:blank do not count as one. The mixed-case rows hold the rule to schemes
// compared without regard to case, on either side.
TEST(LocalResourcePolicy, OnlyFilePagesReachFiles) {
  struct Case {
    const char16_t* page;
    const char16_t* resource;
    bool allowed;
  };
  const Case cases[] = {
      {u"http://example.test/a.html", u"file:///etc/hostname", false},
      {u"https://example.test/a.html", u"FILE:///etc/hostname", false},
      {u"about:blank", u"file:///etc/hostname", false},
      {u"", u"file:///etc/hostname", false},
      {u"file:///home/me/a.html", u"file:///etc/hostname", true},
      {u"File:///home/me/a.html", u"file:///home/me/b.js", true},
      {u"http://example.test/a.html", u"http://other.test/b.js", true},
      {u"file:///home/me/a.html", u"http://example.test/b.js", true},
      {u"http://example.test/a.html", u"about:blank", true},
  };
  for (const Case& test : cases)
    EXPECT_EQ(ombrix::host::MayLoadResource(test.page, test.resource), test.allowed)
        << ombrix::WideToUtf8(test.page) << " -> " << ombrix::WideToUtf8(test.resource);
}

// The address carries a quote, a backslash and two line terminators, each of which could end or
// break a string literal. The first quote in the script must open 'Not allowed, and the next must
// stand third from the end, with just two characters after it, so no quote of the address appears
// in between.
TEST(LocalResourcePolicy, TheRefusalScriptCannotBeEndedByTheAddress) {
  const std::u16string script = ombrix::host::RefusedLoadScript(u"file:///a');alert(1);('\\\n\u2028");
  EXPECT_EQ(script.find(u'\''), script.find(u"'Not allowed"));
  EXPECT_EQ(script.find(u'\'', script.find(u"'Not allowed") + 1), script.size() - 3);
  EXPECT_EQ(script.find(u'\n'), std::u16string::npos);
  EXPECT_EQ(script.find(u'\u2028'), std::u16string::npos);
}

class LocalResources : public BrowserTest {
 protected:
  // Writes the two files and builds the markup that asks for both, but does not publish it. Each
  // test does that itself, over HTTP or as a file, so the page's own address is the only thing
  // that differs between them.
  void SetUp() override {
    const std::filesystem::path folder = fixture.machine().root().path();
    std::ofstream(folder / "secret.txt") << "the user's secret";
    std::ofstream(folder / "secret.js") << "var stolen = 'the user\\'s secret';";
    m_secretText = "file://" + (folder / "secret.txt").string();
    m_secretScript = "file://" + (folder / "secret.js").string();
    m_page = "<html><body><iframe src=\"" + m_secretText + "\"></iframe><script src=\"" + m_secretScript +
             "\"></script></body></html>";
  }
  // A frame document without a body gives an empty string instead of a script error, so a refused
  // frame can be searched like a loaded one.
  std::u16string FrameText() {
    return Evaluate(u"frames[0].document.body ? frames[0].document.body.innerHTML : ''");
  }

  std::string m_secretText;
  std::string m_secretScript;
  std::string m_page;
};

// The typeof operator answers 'undefined' for a variable that was never declared, where reading it
// would throw. The iframe still counts as a frame although its content was refused.
TEST_F(LocalResources, ANetworkPageGetsNeitherTheFileNorTheScript) {
  fixture.server().ServeText("/steals.html", "text/html", m_page);
  OpenRecorded();
  NavigateAndWait(Utf8ToWide(fixture.server().Url("/steals.html")));
  EXPECT_EQ(Evaluate(u"typeof stolen"), u"undefined");
  EXPECT_EQ(FrameText().find(u"secret"), std::u16string::npos);
  EXPECT_EQ(Evaluate(u"frames.length"), u"1");
}

// The counterpart of the refusal: with the same markup both files must arrive, which shows that
// the other test does not pass merely because the paths are wrong. The temporary stream closes at
// the end of its statement, so the page is complete on disk before the navigation.
TEST_F(LocalResources, AFilePageKeepsItsFiles) {
  const auto page = fixture.machine().root() / "local.html";
  std::ofstream(page) << m_page;
  OpenRecorded();
  NavigateAndWait(Utf8ToWide("file://" + page.string()));
  EXPECT_EQ(Evaluate(u"stolen"), u"the user's secret");
  EXPECT_NE(FrameText().find(u"the user's secret"), std::u16string::npos);
}

}  // namespace
