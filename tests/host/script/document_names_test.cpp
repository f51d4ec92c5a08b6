/*
 * Checks the names the engine gives to documents that share an address. A table lists the
 * addresses in order of arrival, and each case runs in a heap of its own so that numbering starts
 * afresh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/script/engine_state.h"
#include "host/script/script_heap.h"

namespace ombrix::host::script {
namespace {

DocumentNames NamesOf(std::u16string url) { return {u"Page", u"page.html", std::move(url)}; }

// The debugging service keeps every document of a live window, so names only ever add up.
struct NamingCase {
  const char* what;
  std::vector<std::u16string> urls;
  std::vector<std::string> expected;
};

// In the second case the address ending in #2 takes that name first, so the repeated plain address
// has to skip it and goes on with #3 and #4.
TEST(DocumentNames, EveryLiveDocumentHasAFreeName) {
  const NamingCase cases[] = {
      {"one address three times", {u"http://t/p", u"http://t/p", u"http://t/p"}, {"http://t/p", "http://t/p #2", "http://t/p #3"}},
      {"an address that looks numbered",
       {u"http://t/p #2", u"http://t/p", u"http://t/p", u"http://t/p"},
       {"http://t/p #2", "http://t/p", "http://t/p #3", "http://t/p #4"}},
      {"addresses count apart",
       {u"http://t/a", u"http://t/b", u"http://t/a", u"http://t/b", u"http://t/a"},
       {"http://t/a", "http://t/b", "http://t/a #2", "http://t/b #2", "http://t/a #3"}},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptHeap heap;
    // Holding the documents keeps them alive, and with them their names in use, until the case is
    // checked.
    std::vector<std::shared_ptr<const ScriptDocument>> kept;
    std::vector<std::string> names;
    for (const std::u16string& url : c.urls) {
      kept.push_back(heap.state().addDocument(NamesOf(url), u"1;", 1));
      names.push_back(kept.back()->engineName());
    }
    EXPECT_EQ(names, c.expected);
  }
}

}  // namespace
}  // namespace ombrix::host::script
