/*
 * Checks who frees what when a storage medium is released, and that OleDuplicateData makes
 * independent bitmaps. The ReleaseStgMedium tests hand a medium a resource, release it, and then
 * look at the resource from outside: GDI handles through Alive, memory through its size, and COM
 * objects through their reference counts. The duplication tests compare a copy with its source and
 * try handles and formats that must be refused.
 */
#include <gtest/gtest.h>

#include "platform/base/global_memory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/data_object.h"
#include "platform/com/storage.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "tests/support/picture_data.h"

namespace {

using ombrix::com::ComPtr;
using ombrix::test::BitmapPixel;
using ombrix::test::MakeSplitBitmap;

// GetObjectType returns 0 for a handle that no longer names a GDI object.
bool Alive(HGDIOBJ object) { return GetObjectType(object) != 0; }

TEST(ReleaseStgMedium, FreesABitmapOnlyWhenNoOwnerIsNamed) {
  HBITMAP owned = MakeSplitBitmap(4, 2, RGB(1, 2, 3), RGB(4, 5, 6));
  STGMEDIUM medium;
  medium.tymed = TYMED_GDI;
  medium.hBitmap = owned;
  ReleaseStgMedium(&medium);
  EXPECT_FALSE(Alive(owned)) << "the medium held the bitmap";
  EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_NULL));
  EXPECT_EQ(medium.hBitmap, nullptr);

  HBITMAP kept = MakeSplitBitmap(4, 2, RGB(1, 2, 3), RGB(4, 5, 6));
  auto owner = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  owner->AddRef();  // the reference the medium hands back
  medium.tymed = TYMED_GDI;
  medium.hBitmap = kept;
  medium.pUnkForRelease = owner.Get();
  ReleaseStgMedium(&medium);
  EXPECT_TRUE(Alive(kept)) << "the owner frees the data, not the medium";
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  // The count was 2 before the release and 1 after it, so this AddRef returns 2. The Release that
  // follows takes the probe's reference back.
  EXPECT_EQ(owner->AddRef(), 2u) << "the medium's reference was released";
  owner->Release();
  // The stream named as owner knows nothing of the bitmap, so the test has to delete it.
  DeleteObject(kept);
  // A null medium is accepted and ignored.
  ReleaseStgMedium(nullptr);
}

TEST(ReleaseStgMedium, ReleasesGlobalMemoryStreamsAndStorages) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  STGMEDIUM global;
  global.tymed = TYMED_HGLOBAL;
  global.hGlobal = block;
  ReleaseStgMedium(&global);
  // GlobalSize returns 0 for a handle that is no longer a memory block.
  EXPECT_EQ(GlobalSize(block), 0u) << "the block was freed";
  EXPECT_EQ(global.hGlobal, nullptr);

  auto stream = ComPtr<IStream>::Adopt(SHCreateMemStream(nullptr, 0));
  // Gives the medium a reference of its own. Without it, the release would use up the one the
  // ComPtr holds.
  stream->AddRef();
  STGMEDIUM medium;
  medium.tymed = TYMED_ISTREAM;
  medium.pstm = stream.Get();
  ReleaseStgMedium(&medium);
  EXPECT_EQ(stream->AddRef(), 2u);
  stream->Release();

  ComPtr<ILockBytes> bytes;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IStorage> storage;
  ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.Get(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0,
                                         storage.ReleaseAndGetAddressOf()),
            S_OK);
  // The storage gets the same extra reference as the stream, for the same count check afterwards.
  storage->AddRef();
  medium.tymed = TYMED_ISTORAGE;
  medium.pstg = storage.Get();
  ReleaseStgMedium(&medium);
  EXPECT_EQ(storage->AddRef(), 2u);
  storage->Release();
}

TEST(OleDuplicateData, CopiesABitmapIntoANewOne) {
  HBITMAP source = MakeSplitBitmap(6, 3, RGB(200, 10, 10), RGB(10, 10, 200));
  auto copy = static_cast<HBITMAP>(OleDuplicateData(source, CF_BITMAP, 0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  BITMAP from{}, to{};
  GetObjectW(source, sizeof(from), &from);
  GetObjectW(copy, sizeof(to), &to);
  EXPECT_EQ(to.bmWidth, from.bmWidth);
  EXPECT_EQ(to.bmHeight, from.bmHeight);
  EXPECT_EQ(to.bmBitsPixel, from.bmBitsPixel);
  // Deleting the source first proves that the pixels read next are not shared with it.
  DeleteObject(source);
  EXPECT_EQ(BitmapPixel(copy, 0, 0), RGB(200, 10, 10)) << "the copy has its own pixels";
  EXPECT_EQ(BitmapPixel(copy, 5, 2), RGB(10, 10, 200));
  DeleteObject(copy);
}

TEST(OleDuplicateData, RefusesWhatItCannotCopy) {
  HBITMAP bitmap = MakeSplitBitmap(2, 2, RGB(0, 0, 0), RGB(255, 255, 255));
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  struct Case {
    HANDLE source;
    CLIPFORMAT format;
    const char* what;
  };
  // The second case has a good bitmap but the wrong format, the third a real GDI object of the
  // wrong kind, and the last a handle that names nothing. Format and handle must each be checked.
  for (const Case& c : {Case{nullptr, CF_BITMAP, "no handle"}, Case{bitmap, CF_TEXT, "another format"},
                        Case{brush, CF_BITMAP, "not a bitmap"}, Case{reinterpret_cast<HANDLE>(0x7777), CF_BITMAP, "made up"}})
    EXPECT_EQ(OleDuplicateData(c.source, c.format, 0), nullptr) << c.what;
  DeleteObject(brush);
  DeleteObject(bitmap);
}

}  // namespace
