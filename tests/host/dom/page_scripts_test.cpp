/*
 * Runs the scripts of a page in order, with document.write calls that add more scripts while the
 * run is under way. RunOrder makes the document and gives RunPageScripts a callback, which notes
 * each script's id, writes whatever the test has listed for that id, and answers whether to go on.
 * No script text is executed: the callback plays the script's part, and the tests compare the
 * order of ids.
 */
#include "host/dom/page_scripts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/text_conversion.h"

namespace {

using namespace ombrix::dom;

// What a script of the test writes with document.write, by its id.
using Writes = std::map<std::string, std::string>;

// Calls write by name through IDispatch, the way a script engine would, with a single positional
// argument. The variant owns the string, so it is cleared after the call.
void Write(DocumentObject& document, const std::string& markup) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"write")};
  ASSERT_EQ(document.GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(ombrix::Utf8ToWide(markup).c_str());
  DISPPARAMS params{&text, nullptr, 1, 0};
  EXPECT_EQ(document.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
  VariantClear(&text);
}

// The ids of the scripts in the order they ran; the run stops after the script stopAt.
std::vector<std::string> RunOrder(const std::string& page, const Writes& writes, const std::string& stopAt = "") {
  auto made = DocumentObject::Create(u"http://h/page.html", page);
  // A plain reference into the object that made owns, valid until RunOrder returns.
  DocumentObject& document = *DocumentObject::From(made.Get());
  std::vector<std::string> order;
  RunPageScripts(document, [&](Node& script) {
    const std::string id = script.AttributeOr("id");
    order.push_back(id);
    // The writing happens before the answer is given, so even the script that stops the run has
    // written its markup. An id that occurs again writes again.
    if (const auto write = writes.find(id); write != writes.end()) Write(document, write->second);
    return id != stopAt;
  });
  return order;
}

// In the row "written by a written one", a writes b and b writes w. The w runs straight after b
// and ahead of c, although c was in the page from the start, giving a, b, w, c.
TEST(PageScripts, RunInDocumentOrderWithWhatEachWroteRightAfterIt) {
  struct Case {
    const char* name;
    const char* page;
    Writes writes;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"document order", "<script id=a></script><p><script id=b></script></p><script id=c></script>", {}, {"a", "b", "c"}},
      {"only JavaScript", "<script id=a type=text/vbscript></script><script id=b language=jscript></script>", {}, {"b"}},
      {"written scripts before the next",
       "<script id=a></script><script id=d></script>",
       {{"a", "<script id=b></script><script id=c></script>"}},
       {"a", "b", "c", "d"}},
      {"written by a written one",
       "<script id=a></script><script id=c></script>",
       {{"a", "<script id=b></script>"}, {"b", "<script id=w></script>"}},
       {"a", "b", "w", "c"}},
      {"from the head", "<head><script id=a></script></head><body><script id=c></script>",
       {{"a", "<p>text</p><script id=b></script>"}}, {"a", "b", "c"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(RunOrder(test.page, test.writes), test.order);
  }
}

TEST(PageScripts, ScriptsThatWriteThemselvesEndAtTheWriteDepth) {
  const auto order = RunOrder("<script id=again></script><script id=last></script>",
                              {{"again", "<script id=again></script>"}});
  // The page's own "again", one written copy for each level up to kMaxWriteDepth, and "last" make
  // kMaxWriteDepth + 2. With a depth of 3 that would be 5. The cut ends the chain, not the run, so
  // "last" still has its turn.
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kMaxWriteDepth) + 2);
  EXPECT_EQ(order.back(), "last");
}

// Script b writes another script and then answers false. Neither the written one nor c, which
// follows in the page, may run.
TEST(PageScripts, AFalseAnswerEndsTheRunAndDropsWhatTheLastScriptWrote) {
  EXPECT_EQ(RunOrder("<script id=a></script><script id=b></script><script id=c></script>",
                     {{"b", "<script id=written></script>"}}, "b"),
            (std::vector<std::string>{"a", "b"}));
}

}  // namespace
