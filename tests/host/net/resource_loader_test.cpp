/*
 * Loads resources through LoadResource from registered memory, from a local HTTP server and from a
 * file, then checks the body or the failure it reports. The URL cache is reached through a free
 * function, apart from the loader's result, so the tests look up an address there after the load
 * to see whether the body was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/net/resource_loader.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_cache.h"
#include "platform/inet/wininet.h"
#include "tests/support/local_http_server.h"

namespace {

using ombrix::Utf8ToWide;
using namespace ombrix::host;

// The registration gives only an address and a body, yet the load must report text/html as the
// content type.
TEST(ResourceLoader, MemoryResourcesWinAndAreCached) {
  RegisterMemoryResource(u"memory://test/page.html", "<p>memory</p>");
  const LoadedResource loaded = LoadResource(u"memory://test/page.html", LoaderSettings{});
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.body, "<p>memory</p>");
  EXPECT_EQ(loaded.contentType, "text/html");
  ASSERT_TRUE(ombrix::inet::FindInUrlCache(u"memory://test/page.html"));
}

// The same script is fetched both ways, so comparing the two bodies shows that neither route
// alters it.
TEST(ResourceLoader, PagesFromTheFolderOverHttpAndAsFiles) {
  const std::filesystem::path pages = std::filesystem::path(OMBRIX_SOURCE_DIR) / "tests/pages";
  ombrix::test::LocalHttpServer server;
  server.ServeFolder("/", pages);
  const LoadedResource overHttp = LoadResource(Utf8ToWide(server.Url("/scripts/first.js")), LoaderSettings{});
  ASSERT_TRUE(overHttp.ok());
  EXPECT_EQ(overHttp.body, "order.push(\"first.js\");\n");
  const LoadedResource asFile =
      LoadResource(Utf8ToWide("file://" + (pages / "scripts/first.js").string()), LoaderSettings{});
  ASSERT_TRUE(asFile.ok());
  EXPECT_EQ(asFile.body, overHttp.body);
}

TEST(ResourceLoader, FailuresAreNotCached) {
  ombrix::test::LocalHttpServer server;
  // Nothing is served under this path, so the answer is a 404. Its status stays readable although
  // ok() is false.
  const std::u16string missing = Utf8ToWide(server.Url("/missing.js"));
  const LoadedResource loaded = LoadResource(missing, LoaderSettings{});
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.status, 404);
  EXPECT_FALSE(ombrix::inet::FindInUrlCache(missing));
}

TEST(ResourceLoader, ABodyThatMayNotBeStoredIsNotCached) {
  ombrix::test::LocalHttpServer server;
  server.ServeText("/kept.js", "text/javascript", "kept();", 200, {{"Cache-Control", "max-age=60"}});
  server.ServeText("/secret.js", "text/javascript", "secret();", 200, {{"Cache-Control", "no-store"}});
  for (const auto& [path, cached] : {std::pair{"/kept.js", true}, std::pair{"/secret.js", false}}) {
    const std::u16string url = Utf8ToWide(server.Url(path));
    const LoadedResource loaded = LoadResource(url, LoaderSettings{});
    ASSERT_TRUE(loaded.ok()) << path;
    EXPECT_FALSE(loaded.body.empty()) << path;  // the page still gets the body
    EXPECT_EQ(ombrix::inet::FindInUrlCache(url) != nullptr, cached) << path;
  }
}

TEST(ResourceLoader, SilentServerIsBoundedByTheTimeout) {
  ombrix::test::SilentServer silent;
  LoaderSettings settings;
  // The short limit covers the whole load and keeps the test quick. The failure must carry the
  // WinINet time-out code.
  settings.totalTimeout = std::chrono::milliseconds(200);
  const LoadedResource loaded = LoadResource(Utf8ToWide(silent.Url("/page.html")), settings);
  EXPECT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error, ERROR_INTERNET_TIMEOUT);
}

}  // namespace
