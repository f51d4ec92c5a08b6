/*
 * Tests the fetch layer under the internet calls: what a transfer returns, how connections are
 * reused and how limits apply. Most tests count the connections a local server sees, since one
 * connection is kept for the transfers of a thread, while another thread or a forked child has to
 * open its own. Separate tests check how Cache-Control is read and that file addresses give the
 * same result whether they are read directly or through libcurl.
 */
#include "platform/inet/url_fetch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/forked_child.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using ombrix::inet::Fetch;
using ombrix::inet::FetchSettings;

// Serves a short page, a 4096-byte page and a 404 page; the long one exists to go past the small
// body limit used further down.
class UrlFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    server.ServeText("/a", "text/plain", "alpha");
    server.ServeText("/b", "text/plain", std::string(4096, 'b'));
    server.ServeText("/gone", "text/plain", "none", 404);
  }
  ombrix::test::LocalHttpServer server;
};

// A directive has to match as a whole, whatever its case and surrounding blanks. An argument after
// it still counts, as in "no-store=1", but a longer word such as "no-storeroom" does not, and
// empty list items are skipped.
TEST(CacheControl, NoStoreIsFoundAmongTheDirectives) {
  const struct {
    const char* value;
    bool forbids;
  } cases[] = {
      {"no-store", true},       {"No-Store", true},        {"private, no-store", true},
      {" max-age=0 ,no-store ", true}, {"no-cache", false},  {"no-storeroom", false},
      {"max-age=60", false},    {"", false},               {"private,  , no-store=1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ombrix::inet::CacheControlForbidsStoring(c.value), c.forbids) << c.value;
}

TEST_F(UrlFetch, ResponsesSayWhetherTheyMayBeStored) {
  const struct {
    const char* path;
    // A list of pairs, so a row can send the same header twice; in the last row the second
    // Cache-Control line alone forbids storing.
    ombrix::test::LocalHttpServer::Headers headers;
    bool noStore;
  } cases[] = {
      {"/plain", {}, false},
      {"/cached", {{"Cache-Control", "max-age=60"}}, false},
      {"/forbidden", {{"Cache-Control", "no-cache, no-store"}}, true},
      {"/repeated", {{"Cache-Control", "private"}, {"Cache-Control", "no-store"}}, true},
  };
  for (const auto& c : cases) server.ServeText(c.path, "text/javascript", "x();", 200, c.headers);
  for (const auto& c : cases) {
    const auto result = Fetch(server.Url(c.path), {});
    ASSERT_EQ(result.error, ERROR_SUCCESS) << c.path;
    EXPECT_EQ(result.noStore, c.noStore) << c.path;
  }
}

TEST_F(UrlFetch, TheTransfersOfOneThreadShareAConnection) {
  // Alternates two pages, so the body check would notice data left over from the transfer before.
  for (int i = 0; i < 10; ++i) {
    const auto result = Fetch(server.Url(i % 2 ? "/a" : "/b"), {});
    ASSERT_EQ(result.error, ERROR_SUCCESS);
    EXPECT_EQ(result.body, i % 2 ? "alpha" : std::string(4096, 'b'));
  }
  EXPECT_EQ(server.requestCount(), 10);
  // Ten requests over one connection show that it was kept open between the transfers.
  EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(UrlFetch, EachThreadUsesConnectionsOfItsOwn) {
  constexpr int kThreads = 3, kTransfers = 5;
  std::vector<std::thread> threads;
  // Each thread writes only its own element, so no lock is needed, and the results are read after
  // all the threads are joined.
  std::vector<int> good(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // The comparison adds 1 for each correct body, so a thread without failures ends at
      // kTransfers.
      for (int i = 0; i < kTransfers; ++i) good[t] += Fetch(server.Url("/a"), {}).body == "alpha";
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(kThreads, kTransfers));
  // Three threads with five transfers each make 15 requests but only three connections.
  EXPECT_EQ(server.connectionCount(), kThreads);
}

// Each transfer starts from fresh options on the reused handle: a limit or a failure of one
// does not carry over to the next.
TEST_F(UrlFetch, EveryTransferHasOnlyItsOwnSettings) {
  FetchSettings small;
  small.maxBodyBytes = 100;
  // The order of the rows matters, since each one could inherit something from the row before. The
  // 4096-byte page fails under a limit of 100 and leaves status 0 and no body, then loads in full
  // with default settings. A 404 counts as a completed transfer with its 4-byte body, and the
  // 5-byte page fits the small limit.
  const struct {
    std::string path;
    FetchSettings settings;
    LONG error;
    long status;
    std::size_t bodySize;
  } steps[] = {
      {"/b", small, ERROR_NOT_ENOUGH_MEMORY, 0, 0}, {"/b", {}, ERROR_SUCCESS, 200, 4096},
      {"/gone", {}, ERROR_SUCCESS, 404, 4},         {"/a", small, ERROR_SUCCESS, 200, 5},
      {"/b", {}, ERROR_SUCCESS, 200, 4096},
  };
  for (const auto& step : steps) {
    const auto result = Fetch(server.Url(step.path), step.settings);
    EXPECT_EQ(result.error, step.error) << step.path;
    EXPECT_EQ(result.status, step.status) << step.path;
    EXPECT_EQ(result.body.size(), step.bodySize) << step.path;
  }
}

TEST_F(UrlFetch, AForkedChildOpensItsOwnConnection) {
  // Opens the parent's connection before the fork, so the child starts with a copy of it that it
  // must not use: both processes would be talking over the same socket.
  ASSERT_EQ(Fetch(server.Url("/a"), {}).body, "alpha");
  // The body cannot be handed back from another process, so the child reports success through its
  // exit code.
  const pid_t child = ombrix::test::StartChild([&] { return Fetch(server.Url("/a"), {}).body == "alpha" ? 0 : 1; });
  ASSERT_EQ(ombrix::test::WaitForChild(child), 0);
  // One connection from the parent and one from the child.
  EXPECT_EQ(server.connectionCount(), 2);
  EXPECT_EQ(Fetch(server.Url("/b"), {}).body.size(), 4096u) << "the parent's connection still serves the parent";
  EXPECT_EQ(server.connectionCount(), 2);
}

// A file: page read from the disk gives what libcurl gives for it, whatever the address's
// form: the plain ones are read directly, the others still go through libcurl.
TEST(FileAddresses, GiveWhatLibcurlGives) {
  ombrix::test::TempDirectory folder;
  std::ofstream(folder / "page.html") << "<p>page</p>";
  std::ofstream(folder / "two words.html") << "<p>two</p>";
  std::filesystem::create_directory(folder / "sub");
  // The folder's path begins with a slash, which gives the address its third one and leaves the
  // host empty.
  const std::string base = "file://" + folder.path().string();
  // Covers escaped and unescaped blanks, a query, a fragment, dot segments, a doubled slash, a
  // missing file, a folder and an explicit localhost.
  const std::string addresses[] = {
      base + "/page.html",        base + "/two words.html",   base + "/two%20words.html", base + "/page.html?query",
      base + "/page.html#part",   base + "/sub/../page.html", base + "/./page.html",      base + "//page.html",
      base + "/missing.html",     base + "/sub",              base + "/sub/",
      "file://localhost" + folder.path().string() + "/page.html",
  };
  for (const std::string& address : addresses) {
    ombrix::inet::FetchRequest request;
    request.url = address;
    const auto read = Fetch(request, FetchSettings{});
    // Sends the same request through libcurl as the reference, so the expected values, errors
    // included, are not written down here.
    const auto transferred = ombrix::inet::FetchOverCurl(request, FetchSettings{});
    EXPECT_EQ(read.error, transferred.error) << address;
    EXPECT_EQ(read.status, transferred.status) << address;
    EXPECT_EQ(read.body, transferred.body) << address;
    EXPECT_EQ(read.contentType, transferred.contentType) << address;
    EXPECT_EQ(read.finalUrl, transferred.finalUrl) << address;
    EXPECT_EQ(read.headers, transferred.headers) << address;
  }
  FetchSettings small;
  // Below the 11 bytes of the page, so both ways have to stop at the limit with the same error.
  small.maxBodyBytes = 4;
  ombrix::inet::FetchRequest page;
  page.url = base + "/page.html";
  EXPECT_EQ(Fetch(page, small).error, ombrix::inet::FetchOverCurl(page, small).error) << "past the body limit";
}

}  // namespace
