// The documents the panel's list is made of, from real documents of the host's object model
// and the process's URL cache.
#include "addon/panel/document_collection.h"

#include <gtest/gtest.h>

#include <map>

#include "addon/panel/script_source.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_cache.h"
#include "tests/support/document_browser.h"

namespace ombrix::test {
namespace {

using com::ComPtr;

struct Found {
  std::u16string text;
  SourceFormat format;
};

// Name -> what was found, and the names in the order found.
struct Collected {
  // Two entries of the same name leave the later one here, while the order list keeps both.
  std::map<std::u16string, Found> byName;
  std::vector<std::u16string> order;
};

// The callback owns each entry and frees it on return, so name, text and format are copied out.
Collected Collect(IWebBrowser2* browser) {
  Collected out;
  CollectDocuments(browser, [&](std::unique_ptr<CDocumentEntry> entry) {
    out.order.push_back(entry->m_strName);
    out.byName[entry->m_strName] = {entry->m_strText, entry->m_nFormat};
  });
  return out;
}

TEST(DocumentCollection, PageFramesDepthFirstAndTheirScripts) {
  // Script text is taken from the URL cache, so the entries must be stored before the documents
  // are collected.
  inet::StoreInUrlCache(u"http://frames.test/left.js", "left();");
  inet::StoreInUrlCache(u"http://frames.test/right.js", "right();");
  auto left = PageBrowser(u"http://frames.test/left.html", "<script src='left.js'></script><p>left</p>");
  auto right = PageBrowser(u"http://frames.test/right.html", "<script src='right.js'></script><p>right</p>");
  // The child browsers are given in the order of the frame tags.
  auto top = PageBrowser(u"http://frames.test/index.html", "<frameset><frame src=left.html><frame src=right.html></frameset>",
                  {left, right});
  const Collected found = Collect(top.Get());
  // A frame's scripts come directly after its page and before the next frame. Pages are named by
  // full address, scripts by their src as written, so left.js appears without its host.
  const std::vector<std::u16string> expected = {u"http://frames.test/index.html", u"http://frames.test/left.html",
                                                u"left.js", u"http://frames.test/right.html", u"right.js"};
  EXPECT_EQ(found.order, expected);
  EXPECT_EQ(found.byName.at(u"left.js").text, u"left();");
  EXPECT_EQ(found.byName.at(u"left.js").format, SourceFormat::JavaScript);
  EXPECT_EQ(found.byName.at(u"http://frames.test/right.html").format, SourceFormat::Html);
  // The markup given has no html tag, so only the start of the text is compared here, and a
  // fragment of it for the left frame.
  EXPECT_TRUE(found.byName.at(u"http://frames.test/index.html").text.starts_with(u"<html>"));
  EXPECT_NE(found.byName.at(u"http://frames.test/left.html").text.find(u"<p>left</p>"), std::u16string::npos);
}

TEST(DocumentCollection, ScriptsCountByTheirTypeAndLanguage) {
  // A type, where there is one, decides alone: text/ecmascript is listed in spite of language
  // vbscript. Language counts only when there is no type, and case does not matter.
  const struct {
    const char* attributes;
    bool listed;
  } cases[] = {
      {"", true},
      {"type='text/javascript'", true},
      {"type='TEXT/JScript'", true},
      {"type='text/ecmascript' language='vbscript'", true},
      {"type='text/vbscript'", false},
      {"type='module'", false},
      {"language='JavaScript1.2'", true},
      {"language='jscript.encode'", true},
      {"language='vbscript'", false},
  };
  for (const auto& c : cases) {
    // With the script in the cache, the attributes alone decide whether it is listed; an uncached
    // script would be left out in any case.
    inet::StoreInUrlCache(u"http://types.test/s.js", "s();");
    const std::string markup = std::string("<script ") + c.attributes + " src='s.js'></script>";
    const Collected found = Collect(PageBrowser(u"http://types.test/p.html", markup.c_str()).Get());
    EXPECT_EQ(found.byName.count(u"s.js"), c.listed ? 1u : 0u) << c.attributes;
  }
}

TEST(DocumentCollection, TheTypeAndLanguageTable) {
  // A type has to match in full, so text/javascript1.5 fails, while a language may carry a suffix,
  // so JavaScript1.2 passes. The shorter java is not enough, and with type text/vbscript the
  // language javascript is not consulted.
  const struct {
    const char16_t* type;
    const char16_t* language;
    bool javaScript;
  } cases[] = {
      {u"", u"", true},
      {u"text/javascript", u"", true},
      {u"Text/ECMAScript", u"vbscript", true},
      {u"text/jscript", u"", true},
      {u"text/javascript1.5", u"", false},
      {u"text/vbscript", u"javascript", false},
      {u"", u"JavaScript1.2", true},
      {u"", u"jscript", true},
      {u"", u"vbscript", false},
      {u"", u"java", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsJavaScriptScript(c.type, c.language), c.javaScript)
        << "type " << WideToUtf8(c.type) << " language " << WideToUtf8(c.language);
}

TEST(DocumentCollection, InlineUncachedAndUnsupportedScriptsAreLeftOut) {
  inet::StoreInUrlCache(u"http://left-out.test/kept.js", "kept();");
  // An entry with no bytes is different from no entry: empty.js is listed, whereas
  // never-loaded.js, which is not stored, is dropped.
  inet::StoreInUrlCache(u"http://left-out.test/empty.js", "");
  const Collected found = Collect(PageBrowser(u"http://left-out.test/p.html",
                                       "<script>inline()</script><script src='kept.js'></script>"
                                       "<script src='never-loaded.js'></script><script src='empty.js'></script>")
                                      .Get());
  // The page itself is still listed, and the inline script, having no src, adds no entry of its
  // own.
  const std::vector<std::u16string> expected = {u"http://left-out.test/p.html", u"kept.js", u"empty.js"};
  EXPECT_EQ(found.order, expected);
  EXPECT_EQ(found.byName.at(u"empty.js").text, u"") << "an empty cache entry is listed with an empty text";
}

TEST(DocumentCollection, ABrowserWithoutADocumentGivesNothing) {
  // A browser holding no document must end in an empty result, not in a failure.
  EXPECT_TRUE(Collect(DocumentBrowser(nullptr).Get()).order.empty());
}

TEST(ScriptSource, RelativeAddressesResolveAgainstTheBaseElement) {
  // Both entries have the same file name but different texts, so the text found tells which base
  // the relative address was resolved against.
  inet::StoreInUrlCache(u"http://base.test/dir/lib.js", "page directory");
  inet::StoreInUrlCache(u"http://cdn.base.test/v2/lib.js", "base element");
  const struct {
    const char* markup;
    const char16_t* base;
    const char16_t* text;
  } cases[] = {
      {"<script src='lib.js'></script>", u"http://base.test/dir/page.html", u"page directory"},
      {"<base href='http://cdn.base.test/v2/'><script src='lib.js'></script>", u"http://cdn.base.test/v2/",
       u"base element"},
      {"<base href='http://cdn.base.test/v2/'><base href='http://other.test/'><script src='lib.js'></script>",
       u"http://cdn.base.test/v2/", u"base element"},
      {"<base target=_top><script src='lib.js'></script>", u"http://base.test/dir/page.html", u"page directory"},
  };
  for (const auto& c : cases) {
    auto browser = PageBrowser(u"http://base.test/dir/page.html", c.markup);
    ComPtr<IDispatch> dispatch;
    // The browser gives its document as a plain IDispatch, so the HTML document interface is
    // queried from it before the base is read.
    browser->get_Document(dispatch.ReleaseAndGetAddressOf());
    std::u16string base;
    ASSERT_TRUE(GetDocumentBaseUrl(dispatch.As<IHTMLDocument2>().Get(), base)) << c.markup;
    EXPECT_EQ(base, c.base) << c.markup;
    const Collected found = Collect(browser.Get());
    // Fatal, because the lookup on the next line throws when the name is absent.
    ASSERT_EQ(found.byName.count(u"lib.js"), 1u) << c.markup;
    EXPECT_EQ(found.byName.at(u"lib.js").text, c.text) << c.markup;
  }
}

TEST(ScriptSource, CachedBytesAreReadAsAnsiText) {
  // Bytes above 127 go through the Windows ANSI code page: in 1252, E9 becomes U+00E9 and 80
  // becomes U+20AC. A zero byte ends the text, so the 12 bytes of stops.js (6, the zero, 5) give
  // only "before"; their length is passed explicitly because a plain literal would be cut at the
  // zero. Line ends stay as they are.
  const struct {
    const char16_t* src;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {u"plain.js", "var a = 1;\r\nvar b = 2;\n", u"var a = 1;\r\nvar b = 2;\n"},
      {u"empty.js", "", u""},
      {u"latin.js", "s = '\xE9\x80';", u"s = '\u00E9\u20AC';"},
      {u"stops.js", std::string("before\0after", 12), u"before"},
      {u"sub/deeper.js?v=1", "deeper", u"deeper"},
  };
  for (const auto& c : cases) {
    // Stored under the address the relative src resolves to from /js/index.html, with subdirectory
    // and query included.
    inet::StoreInUrlCache(u"http://bytes.test/js/" + std::u16string(c.src), c.bytes);
    // Starts out filled, so the row with empty bytes shows that the old text is replaced, not just
    // left alone.
    std::u16string text = u"left over";
    ASSERT_TRUE(FetchScriptSource(u"http://bytes.test/js/index.html", c.src, text)) << c.bytes;
    EXPECT_EQ(text, c.text) << c.bytes;
  }
  // An address that is not in the cache must return false and also clear the caller's string, so
  // no old text survives a failed fetch.
  std::u16string text = u"left over";
  EXPECT_FALSE(FetchScriptSource(u"http://bytes.test/js/index.html", u"missing.js", text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace ombrix::test
