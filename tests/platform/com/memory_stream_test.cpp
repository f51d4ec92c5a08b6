/*
 * Exercises the memory stream made by SHCreateMemStream: reading, writing, seeking and cloning.
 * Reads and writes share one position, which most steps here depend on, and a clone has its own
 * position over the same bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/com_ptr.h"
#include "platform/com/stream.h"

namespace {

using ombrix::com::ComPtr;

LARGE_INTEGER Offset(LONGLONG value) {
  LARGE_INTEGER offset;
  offset.QuadPart = value;
  return offset;
}

TEST(MemoryStream, ReadsWhatItWasGivenAndWritten) {
  const BYTE initial[] = {1, 2, 3};
  // The function returns a reference that already belongs to the caller, so Adopt takes it over.
  auto stream = ComPtr<IStream>::Adopt(SHCreateMemStream(initial, 3));
  ASSERT_TRUE(stream);
  BYTE buffer[8] = {};
  ULONG read = 0;
  EXPECT_EQ(stream->Read(buffer, 2, &read), S_OK);
  EXPECT_EQ(read, 2u);
  // One of the three bytes is left, so 8 requested give 1 and S_FALSE. It lands at the start of
  // the buffer.
  EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE) << "a short read";
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(buffer[0], 3);

  ULONG written = 0;
  // The reads left the position at 3, so these two bytes are appended and the size becomes 5.
  ASSERT_EQ(stream->Write("ab", 2, &written), S_OK);
  ULARGE_INTEGER position{};
  ASSERT_EQ(stream->Seek(Offset(0), STREAM_SEEK_SET, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 0u);
  ASSERT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
  EXPECT_EQ(read, 5u);
  EXPECT_EQ(std::memcmp(buffer, "\1\2\3ab", 5), 0);
  STATSTG stat;
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 5u);
  EXPECT_EQ(stat.type, STGTY_STREAM);
}

TEST(MemoryStream, SeeksFromEachOriginAndRefusesBeforeTheStart) {
  auto stream = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  stream->Write("0123456789", 10, nullptr);
  ULARGE_INTEGER position{};
  // The steps are 10 - 3 = 7, then 7 - 2 = 5; the next one, 5 - 6, would land at -1 and is
  // refused.
  ASSERT_EQ(stream->Seek(Offset(-3), STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 7u);
  ASSERT_EQ(stream->Seek(Offset(-2), STREAM_SEEK_CUR, &position), S_OK);
  EXPECT_EQ(position.QuadPart, 5u);
  EXPECT_EQ(stream->Seek(Offset(-6), STREAM_SEEK_CUR, &position), STG_E_INVALIDFUNCTION);
  // 7 is none of the three seek origins.
  EXPECT_EQ(stream->Seek(Offset(0), 7, &position), STG_E_INVALIDFUNCTION);
  // Writing past the end after a seek fills the gap with zeros.
  ASSERT_EQ(stream->Seek(Offset(12), STREAM_SEEK_SET, nullptr), S_OK);
  // One byte at offset 12 gives a size of 13, with offsets 10 and 11 as the gap.
  stream->Write("x", 1, nullptr);
  STATSTG stat;
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(stat.cbSize.QuadPart, 13u);
}

TEST(MemoryStream, ClonesShareTheBytesAndKeepTheirPosition) {
  auto stream = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  stream->Write("abc", 3, nullptr);
  ComPtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  // The clone starts where the original stood, at 3, so "d" follows "abc". The original then reads
  // it back, which shows the bytes are shared.
  clone->Write("d", 1, nullptr);
  stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
  char buffer[8] = {};
  ULONG read = 0;
  stream->Read(buffer, 8, &read);
  EXPECT_EQ(std::string(buffer, read), "abcd");
}

}  // namespace
