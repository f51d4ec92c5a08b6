// The framework's internet classes: a body read through a session, and every failure thrown
// as an internet exception that carries the call's error and context.
#include "platform/framework/internet_session.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/text_conversion.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_directory.h"

namespace {

using namespace ombrix::test;

TEST(CInternetSession, OpensAnAddressAndReadsItsBody) {
  LocalHttpServer server;
  server.ServeText("/text.txt", "text/plain", "0123456789");
  CInternetSession session;
  // The caller owns the file that OpenURL returns, hence the unique_ptr.
  std::unique_ptr<CStdioFile> file(session.OpenURL(ombrix::Utf8ToWide(server.Url("/text.txt")).c_str()));
  char buffer[6] = {};
  EXPECT_EQ(file->Read(buffer, 6), 6u);
  EXPECT_EQ(std::string(buffer, 6), "012345");
  // Ten bytes are served and six are already read, so a request for 6 returns the remaining 4: the
  // end of the body shows as a short count, not as an exception.
  EXPECT_EQ(file->Read(buffer, 6), 4u) << "reads go on where the last stopped";
  file->Close();
  EXPECT_EQ(file->m_hFile, nullptr);
}

TEST(CInternetSession, FailuresAreThrownWithTheirErrorAndContext) {
  const struct {
    const char* name;
    std::string url;
    DWORD error;
  } cases[] = {
      {"refused", RefusedUrl("/x"), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT)},
      {"no address", "", static_cast<DWORD>(ERROR_INTERNET_INVALID_URL)},
      {"an unknown scheme", "gopher://127.0.0.1/", static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CInternetSession session;
    try {
      // The 7 is the context expected back in the exception. If the call returns after all, the
      // file is deleted and the next line reports the missing exception.
      delete session.OpenURL(ombrix::Utf8ToWide(c.url).c_str(), 7);
      ADD_FAILURE() << "no exception";
    } catch (CInternetException* exception) {
      EXPECT_EQ(exception->m_dwError, c.error);
      EXPECT_EQ(exception->m_dwContext, 7u);
      // The exception is thrown as a pointer, so whoever catches it has to dispose of it with
      // Delete.
      exception->Delete();
    }
  }
}

TEST(CInternetSession, AReadOnAClosedFileThrows) {
  LocalHttpServer server;
  server.ServeText("/a.txt", "text/plain", "a");
  CInternetSession session;
  std::unique_ptr<CStdioFile> file(session.OpenURL(ombrix::Utf8ToWide(server.Url("/a.txt")).c_str(), 3));
  file->Close();
  char buffer[4];
  // A flag checked after the try block also catches the case where the read throws nothing.
  bool thrown = false;
  try {
    file->Read(buffer, 4);
  } catch (CInternetException* exception) {
    // The context 3 was given to OpenURL, so the file must still know it after Close.
    thrown = exception->m_dwError == ERROR_INVALID_HANDLE && exception->m_dwContext == 3;
    exception->Delete();
  }
  EXPECT_TRUE(thrown);
}

}  // namespace
