/*
 * Drives the WinINet-style calls from opening a session to reading a body, mostly against an HTTP
 * server inside the test process. The fixture opens a session before each test and closes it
 * afterwards, and Download wraps the usual open, read and close sequence. The tests then look at
 * what is left behind: the body, the URL cache, the response headers or the last error. Failures
 * are provoked with a missing file, a closed port, a server that does not answer, an unknown
 * scheme and wrong handles.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/text_conversion.h"
#include "platform/inet/url_cache.h"
#include "platform/inet/wininet.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using ombrix::Utf8ToWide;

// GoogleTest builds a new fixture object for each test, so time-outs set on one session and pages
// served by one server do not reach the next test.
class InternetSession : public ::testing::Test {
 protected:
  void SetUp() override { m_session = InternetOpenW(u"test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0); }
  void TearDown() override { InternetCloseHandle(m_session); }

  // The add-on's way of downloading: open, one read into a buffer, close.
  bool Download(const std::string& url, std::string& body, DWORD flags = 0) {
    // A failed open returns before any other call, which leaves the last error for the test to
    // check and the body untouched.
    HINTERNET file = InternetOpenUrlW(m_session, Utf8ToWide(url).c_str(), nullptr, 0, flags, 1);
    if (file == nullptr) return false;
    std::string buffer(10000, '\0');
    DWORD read = 0;
    // One read of at most 9999 bytes; a longer body would come back cut, so this helper suits
    // short pages.
    const bool ok = InternetReadFile(file, buffer.data(), 9999, &read);
    // Trims the zero-filled buffer to the bytes that arrived.
    body = buffer.substr(0, read);
    EXPECT_TRUE(InternetCloseHandle(file));
    return ok;
  }

  // The ASSERT macros return from this helper alone, so a test goes on after a failure here,
  // though it is marked as failed.
  void SetTimeouts(DWORD connectMs, DWORD totalMs) {
    ASSERT_TRUE(InternetSetOptionW(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof(DWORD)));
    ASSERT_TRUE(InternetSetOptionW(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &totalMs, sizeof(DWORD)));
  }

  HINTERNET m_session = nullptr;
  // Members are destroyed after TearDown, so the session is closed while the server still exists.
  ombrix::test::LocalHttpServer m_server;
};

TEST_F(InternetSession, DownloadsFromTheLocalServerAndCachesTheBody) {
  m_server.ServeText("/version.txt", "text/plain", "0.4.1");
  std::string body;
  ASSERT_TRUE(Download(m_server.Url("/version.txt"), body));
  EXPECT_EQ(body, "0.4.1");
  // The cache is looked up by the full address, port included, exactly as it was downloaded.
  const auto cached = ombrix::inet::FindInUrlCache(Utf8ToWide(m_server.Url("/version.txt")));
  ASSERT_TRUE(cached);
  EXPECT_EQ(*cached, "0.4.1");
}

TEST_F(InternetSession, NoCacheWriteLeavesTheCacheAlone) {
  m_server.ServeText("/private.txt", "text/plain", "secret");
  std::string body;
  // The body must still reach the caller; only the copy in the cache is suppressed.
  ASSERT_TRUE(Download(m_server.Url("/private.txt"), body, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                               INTERNET_FLAG_TRANSFER_ASCII));
  EXPECT_EQ(body, "secret");
  EXPECT_FALSE(ombrix::inet::FindInUrlCache(Utf8ToWide(m_server.Url("/private.txt"))));
}

TEST_F(InternetSession, ErrorStatusIsReadLikeABodyAndReported) {
  m_server.ServeText("/gone", "text/html", "<p>not here</p>", 404);
  // An HTTP error status is still a successful open: the handle is valid and the 404 shows only
  // when the status is queried.
  HINTERNET file = InternetOpenUrlW(m_session, Utf8ToWide(m_server.Url("/gone")).c_str(), nullptr, 0, 0, 1);
  ASSERT_NE(file, nullptr);
  DWORD status = 0, length = sizeof(status);
  // HTTP_QUERY_FLAG_NUMBER asks for a DWORD instead of text, which is why a plain integer can
  // receive it.
  ASSERT_TRUE(HttpQueryInfoW(file, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr));
  EXPECT_EQ(status, 404u);
  WCHAR type[64];
  // The length is in bytes, not characters, and has to be set again because the query above used
  // the same variable.
  length = sizeof(type);
  ASSERT_TRUE(HttpQueryInfoW(file, HTTP_QUERY_CONTENT_TYPE, type, &length, nullptr));
  EXPECT_EQ(std::u16string(type), u"text/html");
  InternetCloseHandle(file);
}

TEST_F(InternetSession, ReadsAdvanceThroughTheBodyInPieces) {
  m_server.ServeText("/abc", "text/plain", "abcdefgh");
  HINTERNET file = InternetOpenUrlW(m_session, Utf8ToWide(m_server.Url("/abc")).c_str(), nullptr, 0, 0, 1);
  ASSERT_NE(file, nullptr);
  // Smaller than the 8-byte body, so several reads are needed: for example 5 bytes, then 3, then
  // 0.
  char buffer[5];
  DWORD read = 0;
  std::string all;
  // The end of the body is a successful read of zero bytes, not a failure.
  do {
    ASSERT_TRUE(InternetReadFile(file, buffer, sizeof(buffer), &read));
    all.append(buffer, read);
  } while (read > 0);
  EXPECT_EQ(all, "abcdefgh");
  InternetCloseHandle(file);
}

TEST_F(InternetSession, ReadsAFileAddress) {
  ombrix::test::TempDirectory folder;
  // The temporary stream is destroyed at the end of this statement, so the file is written out
  // before it is downloaded.
  std::ofstream(folder / "page.html") << "<html>file</html>";
  std::string body;
  ASSERT_TRUE(Download("file://" + (folder / "page.html").string(), body));
  EXPECT_EQ(body, "<html>file</html>");
}

TEST_F(InternetSession, MissingFileFails) {
  std::string body;
  EXPECT_FALSE(Download("file:///nonexistent/ombrix/page.html", body));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(InternetSession, RefusedConnectionFailsWithAnInternetError) {
  int port;
  {
    // Starting a server and letting it go out of scope yields a port that was just free, so
    // connecting to it is refused.
    ombrix::test::LocalHttpServer closed;
    port = closed.port();
  }
  std::string body;
  EXPECT_FALSE(Download("http://127.0.0.1:" + std::to_string(port) + "/", body));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
}

TEST_F(InternetSession, SilentServerEndsAtTheTotalTimeout) {
  ombrix::test::SilentServer silent;
  // The total limit of 300 ms is far below the connect limit, so it is the one that ends the
  // transfer.
  SetTimeouts(2000, 300);
  std::string body;
  EXPECT_FALSE(Download(silent.Url("/never"), body));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

TEST_F(InternetSession, UnknownSchemeAndBadHandlesFail) {
  std::string body;
  EXPECT_FALSE(Download("gopher://127.0.0.1/", body));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
  // A value that is no open handle gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(InternetOpenUrlW(reinterpret_cast<HINTERNET>(0x99), u"http://127.0.0.1/", nullptr, 0, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  char byte;
  DWORD read;
  // The session handle is valid but is not something to read from, so it gets a different error
  // from the made-up one above.
  EXPECT_FALSE(InternetReadFile(m_session, &byte, 1, &read));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
}

TEST_F(InternetSession, TimeoutOptionsAreKeptPerSession) {
  SetTimeouts(1234, 5678);
  DWORD value = 0, length = sizeof(value);
  ASSERT_TRUE(InternetQueryOptionW(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, &length));
  EXPECT_EQ(value, 1234u);
  ASSERT_TRUE(InternetQueryOptionW(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, &value, &length));
  EXPECT_EQ(value, 5678u);
  DWORD bad = 1;
  // An option number that is not known is refused, not silently stored.
  EXPECT_FALSE(InternetSetOptionW(m_session, 999, &bad, sizeof(bad)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_OPTION));
}

}  // namespace
