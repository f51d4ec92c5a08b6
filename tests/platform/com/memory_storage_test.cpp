/*
 * Exercises the in-memory byte array behind ILockBytes and the storage object created on top of
 * it. CreateILockBytesOnHGlobal makes the array, and StgCreateDocfileOnILockBytes then takes it
 * with a mode that decides whether existing data may be replaced. The storage keeps its own
 * reference to the array, and it records a class and a mode but has no streams inside.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/com_ptr.h"
#include "platform/com/ole_object.h"
#include "platform/com/storage.h"

namespace {

using ombrix::com::ComPtr;

constexpr DWORD kCreateMode = STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE;

ULARGE_INTEGER At(ULONGLONG value) {
  ULARGE_INTEGER at;
  at.QuadPart = value;
  return at;
}

// EXPECT is used because ASSERT needs a function returning void; after a failure the caller gets
// whatever the pointer holds.
ComPtr<ILockBytes> NewLockBytes() {
  ComPtr<ILockBytes> bytes;
  EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.ReleaseAndGetAddressOf()), S_OK);
  return bytes;
}

// STATFLAG_NONAME asks for no name, so there is no string to free afterwards.
ULONGLONG SizeOf(ILockBytes* bytes) {
  STATSTG stat;
  EXPECT_EQ(bytes->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_LOCKBYTES));
  return stat.cbSize.QuadPart;
}

TEST(MemoryLockBytes, WriteAnywhereAndReadBack) {
  auto bytes = NewLockBytes();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(SizeOf(bytes.Get()), 0u);
  ULONG done = 0;
  // Three bytes at offset 4 end at 7, and the four bytes before them become a gap.
  ASSERT_EQ(bytes->WriteAt(At(4), "xyz", 3, &done), S_OK);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(SizeOf(bytes.Get()), 7u) << "writing past the end grows the array";
  char buffer[10] = {};
  ASSERT_EQ(bytes->ReadAt(At(3), buffer, 10, &done), S_OK);
  EXPECT_EQ(done, 4u) << "a read past the end reads what there is";
  // Reading from offset 3 gives the last gap byte, which is zero, and then "xyz". The leading zero
  // is why memcmp is used and not a string comparison.
  EXPECT_EQ(std::memcmp(buffer, "\0xyz", 4), 0);
  // A start beyond the end is no error: the call succeeds with 0 bytes.
  ASSERT_EQ(bytes->ReadAt(At(100), buffer, 10, &done), S_OK);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(bytes->SetSize(At(5)), S_OK);
  EXPECT_EQ(SizeOf(bytes.Get()), 5u);
  EXPECT_EQ(bytes->ReadAt(At(0), nullptr, 1, &done), STG_E_INVALIDPOINTER);
  // The write would end at 0xFFFFFFFFFFFFFFF2, which still fits in 64 bits, so it is the
  // impossible size that is refused.
  EXPECT_EQ(bytes->WriteAt(At(0xFFFFFFFFFFFFFFF0ull), "ab", 2, &done), STG_E_INSUFFICIENTMEMORY);
}

TEST(MemoryLockBytes, OnlyNewMemoryIsOffered) {
  // The odd non-null start value makes it visible that a refused call clears the out pointer.
  ILockBytes* bytes = reinterpret_cast<ILockBytes*>(0x1);
  EXPECT_EQ(CreateILockBytesOnHGlobal(reinterpret_cast<HGLOBAL>(0x10), TRUE, &bytes), E_INVALIDARG);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, FALSE, nullptr), E_INVALIDARG);
}

TEST(MemoryStorage, CreationChecksItsArguments) {
  auto empty = NewLockBytes();
  auto full = NewLockBytes();
  ULONG done = 0;
  full->WriteAt(At(0), "data", 4, &done);
  struct Case {
    ILockBytes* bytes;
    DWORD mode;
    DWORD reserved;
    HRESULT expected;
    const char* what;
  };
  // The order matters, because the rows share two arrays. The row expecting
  // STG_E_FILEALREADYEXISTS must come before the last one, which empties full.
  const Case cases[] = {
      {empty.Get(), kCreateMode, 0, S_OK, "the add-on's mode"},
      {empty.Get(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, S_OK, "empty lock bytes need no STGM_CREATE"},
      {full.Get(), STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, STG_E_FILEALREADYEXISTS, "data there without STGM_CREATE"},
      {empty.Get(), STGM_READ | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, STG_E_INVALIDFLAG, "a new storage must be writable"},
      {empty.Get(), kCreateMode, 1, STG_E_INVALIDPARAMETER, "reserved must be 0"},
      {nullptr, kCreateMode, 0, STG_E_INVALIDPOINTER, "no lock bytes"},
      {full.Get(), kCreateMode, 0, S_OK, "STGM_CREATE replaces the data"},
  };
  for (const Case& c : cases) {
    IStorage* storage = reinterpret_cast<IStorage*>(0x1);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(c.bytes, c.mode, c.reserved, &storage), c.expected) << c.what;
    // The out pointer is set exactly when the call succeeds; failures overwrite the 0x1 with null.
    EXPECT_EQ(storage != nullptr, SUCCEEDED(c.expected)) << c.what;
    if (storage) storage->Release();
  }
  EXPECT_EQ(SizeOf(full.Get()), 0u) << "the replaced data is gone";
  EXPECT_EQ(StgCreateDocfileOnILockBytes(empty.Get(), kCreateMode, 0, nullptr), STG_E_INVALIDPOINTER);
}

TEST(MemoryStorage, KeepsItsLockBytesAndClass) {
  IStorage* storage = nullptr;
  {
    auto bytes = NewLockBytes();
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.Get(), kCreateMode, 0, &storage), S_OK);
    bytes->AddRef();
    // Two references remain after the Release: the local pointer's and the storage's. The local
    // one ends with this block, and the storage is used on after it.
    EXPECT_EQ(bytes->Release(), 2u) << "the storage holds its own reference";
  }
  ASSERT_EQ(storage->SetClass(CLSID_StaticDib), S_OK);
  STATSTG stat;
  ASSERT_EQ(storage->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STORAGE));
  EXPECT_EQ(stat.clsid, CLSID_StaticDib);
  EXPECT_EQ(stat.grfMode, kCreateMode);
  IStream* stream = reinterpret_cast<IStream*>(0x1);
  EXPECT_EQ(storage->CreateStream(u"Contents", kCreateMode, 0, 0, &stream), E_NOTIMPL) << "it holds no elements";
  EXPECT_EQ(stream, nullptr);
  // The test held the only reference to the storage, so this Release brings the count to 0.
  EXPECT_EQ(storage->Release(), 0u);
}

}  // namespace
