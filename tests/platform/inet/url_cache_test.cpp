/*
 * Stores bodies in the URL cache and reads them back through the WinINet stream calls. A read
 * takes four steps: ask for the size of the entry's description, fetch the description together
 * with a stream handle, read the bytes, and unlock the stream. The tests cover ordinary and empty
 * bodies, missing entries, replacement while a stream is open, and handles that are no longer or
 * never were valid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/inet/url_cache.h"
#include "platform/inet/wininet.h"

namespace {

// The add-on's way of reading an entry: size query, then the entry, then the bytes.
struct CacheRead {
  // Stays false when any step before the stream is open fails, so an empty body can be told from a
  // missing entry.
  bool found = false;
  std::string bytes;
  DWORD sizeLow = 0;
  std::u16string source;
};

CacheRead ReadThroughStream(const char16_t* url) {
  CacheRead read;
  DWORD size = 0;
  // Clears the error, so that ERROR_INSUFFICIENT_BUFFER below can only come from the size query.
  SetLastError(0);
  // With no buffer the call is expected to fail and put the size it needs into size; a handle here
  // would be the wrong answer.
  if (RetrieveUrlCacheEntryStreamW(url, nullptr, &size, FALSE, 0) != nullptr) return read;
  if (GetLastError() != static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER) || size == 0) return read;
  // 64-bit elements give the structure the alignment its fields need, and the division rounds up:
  // 100 bytes take 13 elements, which is 104 bytes.
  std::vector<std::uint64_t> storage((size + 7) / 8);
  auto* info = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(storage.data());
  HANDLE stream = RetrieveUrlCacheEntryStreamW(url, info, &size, FALSE, 0);
  if (stream == nullptr) return read;
  read.found = true;
  read.sizeLow = info->dwSizeLow;
  // Copied into a string of its own, because the pointer refers to storage, which is gone when
  // this function returns.
  read.source = info->lpszSourceUrlName;
  read.bytes.resize(info->dwSizeLow);
  // Goes in as the room available and comes back as the bytes read, to which the string is then
  // cut.
  DWORD length = info->dwSizeLow;
  EXPECT_TRUE(ReadUrlCacheEntryStream(stream, 0, read.bytes.data(), &length, 0));
  read.bytes.resize(length);
  EXPECT_TRUE(UnlockUrlCacheEntryStream(stream, 0));
  return read;
}

TEST(UrlCache, StoredBodyIsReadBackThroughTheStreamCalls) {
  ombrix::inet::StoreInUrlCache(u"http://example.test/a.js", "var a = 1;\n");
  const CacheRead read = ReadThroughStream(u"http://example.test/a.js");
  ASSERT_TRUE(read.found);
  EXPECT_EQ(read.bytes, "var a = 1;\n");
  // Ten visible characters and the newline.
  EXPECT_EQ(read.sizeLow, 11u);
  EXPECT_EQ(read.source, u"http://example.test/a.js");
}

TEST(UrlCache, EmptyBodyIsAnEntryOfSizeZero) {
  ombrix::inet::StoreInUrlCache(u"http://example.test/empty.js", "");
  const CacheRead read = ReadThroughStream(u"http://example.test/empty.js");
  EXPECT_TRUE(read.found);
  EXPECT_EQ(read.sizeLow, 0u);
}

TEST(UrlCache, MissingAddressIsFileNotFound) {
  DWORD size = 0;
  EXPECT_EQ(RetrieveUrlCacheEntryStreamW(u"http://example.test/none.js", nullptr, &size, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(UrlCache, OpenStreamKeepsItsBodyWhenTheEntryIsReplaced) {
  ombrix::inet::StoreInUrlCache(u"http://example.test/r.js", "old");
  DWORD size = 0;
  RetrieveUrlCacheEntryStreamW(u"http://example.test/r.js", nullptr, &size, FALSE, 0);
  std::vector<std::uint64_t> storage((size + 7) / 8);
  HANDLE stream = RetrieveUrlCacheEntryStreamW(u"http://example.test/r.js",
                                               reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(storage.data()), &size,
                                               FALSE, 0);
  ASSERT_NE(stream, nullptr);
  // Replaces the entry while the stream is open: the stream must go on serving the old body, and
  // later readers must get the new one.
  ombrix::inet::StoreInUrlCache(u"http://example.test/r.js", "new body");
  char bytes[16] = {};
  DWORD length = sizeof(bytes);
  // Reading "old" from offset 1 gives "ld", and length drops from 16 to the 2 bytes delivered.
  ASSERT_TRUE(ReadUrlCacheEntryStream(stream, 1, bytes, &length, 0));
  EXPECT_EQ(std::string(bytes, length), "ld");
  EXPECT_TRUE(UnlockUrlCacheEntryStream(stream, 0));
  EXPECT_EQ(ReadThroughStream(u"http://example.test/r.js").bytes, "new body");
}

TEST(UrlCache, UnlockedOrForeignStreamIsRefused) {
  ombrix::inet::StoreInUrlCache(u"http://example.test/u.js", "x");
  DWORD size = 0;
  RetrieveUrlCacheEntryStreamW(u"http://example.test/u.js", nullptr, &size, FALSE, 0);
  std::vector<std::uint64_t> storage((size + 7) / 8);
  HANDLE stream = RetrieveUrlCacheEntryStreamW(u"http://example.test/u.js",
                                               reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(storage.data()), &size,
                                               FALSE, 0);
  // Unlocking ends the handle's life, so the read and the second unlock that follow must both
  // fail.
  ASSERT_TRUE(UnlockUrlCacheEntryStream(stream, 0));
  char byte;
  DWORD length = 1;
  EXPECT_FALSE(ReadUrlCacheEntryStream(stream, 0, &byte, &length, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(UnlockUrlCacheEntryStream(stream, 0));
  // A value that no call handed out is refused in the same way as an unlocked handle.
  EXPECT_FALSE(UnlockUrlCacheEntryStream(reinterpret_cast<HANDLE>(0x1234), 0));
}

}  // namespace
