/*
 * Checks the data object that hands a bitmap to a rich edit control as a static OLE picture. The
 * first tests drive CImageDataObject directly, through its reference count, GetData and
 * GetOleObject; the fixture tests go through InsertBitmapIntoRichEdit and read the result back
 * from a real control. One ownership rule runs through them: the caller keeps the bitmap and
 * deletes it, while the object and the control work from copies. Interface methods report failures
 * as HRESULTs, but GetOleObject and InsertBitmapIntoRichEdit throw COleException.
 */
#include "addon/format/image_data_object.h"

#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/framework/ole_exception.h"
#include "platform/gdi/objects.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/picture_data.h"

using ombrix::com::ComPtr;
using ombrix::test::BitmapPixel;
using ombrix::test::MakeSplitBitmap;

namespace {

constexpr COLORREF kLeft = RGB(250, 200, 0);
constexpr COLORREF kRight = RGB(0, 120, 0);

// The object starts with a count of 0, so the reference taken by QueryInterface is the only one
// and the returned pointer owns the object. The raw pointer is good for SetBitmap only because
// data holds that reference.
ComPtr<IDataObject> DataObjectFor(HBITMAP bitmap) {
  auto* images = new CImageDataObject;
  ComPtr<IDataObject> data;
  EXPECT_EQ(images->QueryInterface(IID_IDataObject, data.ReleaseAndGetVoidAddress()), S_OK);
  images->SetBitmap(bitmap);
  return data;
}

TEST(ImageDataObject, AnswersItsTwoInterfacesOnly) {
  auto* images = new CImageDataObject;
  EXPECT_EQ(images->AddRef(), 1u) << "a new object starts at 0";
  struct Case {
    const IID& iid;
    HRESULT expected;
  };
  for (const Case& c : {Case{IID_IUnknown, S_OK}, Case{IID_IDataObject, S_OK}, Case{IID_IOleObject, E_NOINTERFACE},
                        Case{IID_IStorage, E_NOINTERFACE}}) {
    // Starts non-null so that a refused query has to write null itself to pass.
    void* answered = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(images->QueryInterface(c.iid, &answered), c.expected);
    EXPECT_EQ(answered != nullptr, c.expected == S_OK);
    if (answered) {
      EXPECT_EQ(static_cast<IUnknown*>(answered)->Release(), 1u) << "the answer carried a reference";
    }
  }
  EXPECT_EQ(images->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  // Reaching 0 shows that the refused queries and the null one took no reference.
  EXPECT_EQ(images->Release(), 0u);
}

TEST(ImageDataObject, HandsOutCopiesAndLeavesTheBitmapToItsOwner) {
  HBITMAP bitmap = MakeSplitBitmap(8, 4, kLeft, kRight);
  auto data = DataObjectFor(bitmap);
  FORMATETC anything{};  // the format asked for is not looked at
  STGMEDIUM first, second;
  ASSERT_EQ(data->GetData(&anything, &first), S_OK);
  ASSERT_EQ(data->GetData(&anything, &second), S_OK);
  EXPECT_EQ(first.tymed, static_cast<DWORD>(TYMED_GDI));
  // With no pUnkForRelease, ReleaseStgMedium deletes the bitmap handle itself, so the receiver
  // owns the copy.
  EXPECT_EQ(first.pUnkForRelease, nullptr);
  EXPECT_NE(first.hBitmap, bitmap);
  EXPECT_NE(first.hBitmap, second.hBitmap) << "each answer is a copy of its own";
  EXPECT_EQ(BitmapPixel(first.hBitmap, 0, 0), kLeft);
  EXPECT_EQ(BitmapPixel(first.hBitmap, 7, 3), kRight);
  ReleaseStgMedium(&first);
  ReleaseStgMedium(&second);
  data.Reset();
  EXPECT_EQ(BitmapPixel(bitmap, 0, 0), kLeft) << "the caller's bitmap outlives the data object";
  // Success means the data object did not delete the handle. From here on the handle names no
  // bitmap, which the stale object below needs.
  EXPECT_TRUE(DeleteObject(bitmap));

  auto stale = DataObjectFor(bitmap);
  STGMEDIUM none;
  EXPECT_EQ(stale->GetData(&anything, &none), E_HANDLE) << "a bitmap that cannot be copied";
  // The bitmap is still the deleted one, so E_POINTER instead of E_HANDLE shows that the medium
  // pointer is checked before the copy is made.
  EXPECT_EQ(stale->GetData(&anything, nullptr), E_POINTER);
  EXPECT_EQ(stale->QueryGetData(&anything), E_NOTIMPL);
  EXPECT_EQ(stale->SetData(nullptr, nullptr, TRUE), E_POINTER);
}

TEST(ImageDataObject, MakesAStaticPictureOfItsBitmap) {
  HBITMAP bitmap = MakeSplitBitmap(31, 14, kLeft, kRight);
  auto* images = new CImageDataObject;
  ComPtr<IDataObject> data;
  images->QueryInterface(IID_IDataObject, data.ReleaseAndGetVoidAddress());
  images->SetBitmap(bitmap);
  ComPtr<ILockBytes> bytes;
  // The storage lives in memory: null asks for a new block, and TRUE frees it with the last
  // reference to the lock bytes.
  CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.ReleaseAndGetAddressOf());
  ComPtr<IStorage> storage;
  StgCreateDocfileOnILockBytes(bytes.Get(), STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                               storage.ReleaseAndGetAddressOf());
  auto object = ComPtr<IOleObject>::Adopt(images->GetOleObject(nullptr, storage.Get()));
  ASSERT_TRUE(object);
  SIZEL size{};
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  // Extents are in hundredths of a millimetre. At 96 dpi, 31 pixels come to about 820 units, and
  // converting back must give 31 again.
  EXPECT_EQ(ombrix::com::HimetricToPixels(size.cx), 31);
  EXPECT_EQ(ombrix::com::HimetricToPixels(size.cy), 14);
  try {
    images->GetOleObject(nullptr, nullptr);
    ADD_FAILURE() << "no storage: no object";
  } catch (const COleException& e) {
    EXPECT_EQ(e.m_sc, E_INVALIDARG);
  }
  DeleteObject(bitmap);
}

class InsertBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit = host.add(RICHEDIT_CLASSA, u"", ES_MULTILINE | ES_READONLY, 4009, {0, 0, 300, 100});
    SendMessageW(edit, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.ReleaseAndGetAddressOf()));
    ASSERT_TRUE(ole);
  }
  void TearDown() override { DeleteObject(bitmap); }

  // Members are destroyed in reverse order, so ole lets go of the control before host is
  // destroyed.
  ombrix::test::ControlHost host{320, 120};
  HWND edit = nullptr;
  ComPtr<IRichEditOle> ole;
  HBITMAP bitmap = MakeSplitBitmap(31, 14, kLeft, kRight);
};

TEST_F(InsertBitmapTest, TheSameBitmapTwiceMakesTwoPicturesAndStaysTheCallers) {
  SetWindowTextW(edit, u"ab");
  CHARRANGE between{1, 1};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&between));
  InsertBitmapIntoRichEdit(ole.Get(), bitmap);
  InsertBitmapIntoRichEdit(ole.Get(), bitmap);
  EXPECT_EQ(ole->GetObjectCount(), 2);
  EXPECT_EQ(GetWindowTextLengthW(edit), 4);
  std::u16string text(8, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), 8)));
  EXPECT_EQ(text, u"a\uFFFC\uFFFCb") << "both at the caret, one after the other";
  REOBJECT first, second;
  // Each requested interface comes back with a reference, so the flags decide which Release calls
  // must follow: three for first, one for second.
  ASSERT_EQ(ole->GetObject(0, &first, REO_GETOBJ_POLEOBJ | REO_GETOBJ_PSTG | REO_GETOBJ_POLESITE), S_OK);
  ASSERT_EQ(ole->GetObject(1, &second, REO_GETOBJ_POLEOBJ), S_OK);
  EXPECT_NE(first.poleobj, second.poleobj);
  EXPECT_EQ(first.clsid, CLSID_StaticDib);
  EXPECT_EQ(first.dvaspect, static_cast<DWORD>(DVASPECT_CONTENT));
  EXPECT_NE(first.pstg, nullptr) << "the control keeps the storage";
  EXPECT_NE(first.polesite, nullptr) << "and the client site";
  first.poleobj->Release();
  first.pstg->Release();
  first.polesite->Release();
  second.poleobj->Release();
  EXPECT_EQ(BitmapPixel(bitmap, 0, 0), kLeft) << "still the caller's, and usable";
  ole.Reset();
  DestroyWindow(edit);
  EXPECT_EQ(BitmapPixel(bitmap, 30, 13), kRight) << "after the control is gone too";
}

TEST_F(InsertBitmapTest, FailuresAreThrownWithTheirResult) {
  HBITMAP gone = MakeSplitBitmap(4, 4, kLeft, kRight);
  DeleteObject(gone);
  struct Case {
    IRichEditOle* into;
    HBITMAP bitmap;
    HRESULT expected;
    const char* what;
  };
  for (const Case& c : {Case{ole.Get(), gone, E_HANDLE, "a bitmap that cannot be copied"},
                        Case{nullptr, bitmap, E_POINTER, "no rich edit"}}) {
    try {
      InsertBitmapIntoRichEdit(c.into, c.bitmap);
      ADD_FAILURE() << c.what;
    } catch (const COleException& e) {
      EXPECT_EQ(e.m_sc, c.expected) << c.what;
    }
  }
  // A failed insertion must leave neither an object nor its placeholder character in the text.
  EXPECT_EQ(ole->GetObjectCount(), 0);
  EXPECT_EQ(GetWindowTextLengthW(edit), 0);
}

}  // namespace
