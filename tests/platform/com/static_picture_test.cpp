/*
 * Checks the static picture object that OleCreateStaticFromData makes from a bitmap: its drawing,
 * size, class, client site and error answers. The fixture supplies a two-coloured bitmap and an
 * in-memory storage, and each test wraps that bitmap in a data object. Create passes source and
 * storage to the API, and the tests then question the resulting object through its interfaces. The
 * data object's call counter shows whether it was asked for data, and its failure and tymed fields
 * steer what it answers.
 */
#include <gtest/gtest.h>

#include "platform/com/com_ptr.h"
#include "platform/com/ole_object.h"
#include "platform/com/platform_module.h"
#include "platform/gdi/objects.h"
#include "tests/platform/gdi/memory_canvas.h"
#include "tests/support/picture_data.h"

namespace {

using ombrix::com::ComPtr;
using ombrix::test::BitmapFormat;
using ombrix::test::MakeBitmapDataObject;
using ombrix::test::MakeSplitBitmap;
using ombrix::test::MemoryCanvas;

constexpr COLORREF kLeft = RGB(220, 30, 30);
constexpr COLORREF kRight = RGB(30, 30, 220);

// A client site that does no work: saving and showing report success, while monikers, containers
// and new layouts are not implemented. What the test uses is its identity and the reference count
// it inherits from the root class.
class CountingSite : public ombrix::com::ComObjectRoot<ombrix::com::ApartmentThreaded>, public IOleClientSite {
 public:
  using Interfaces = ombrix::com::InterfaceList<IOleClientSite>;
  HRESULT SaveObject() override { return S_OK; }
  HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT GetContainer(IOleContainer**) override { return E_NOTIMPL; }
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }
  HRESULT RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// Release returns the count left after the temporary AddRef is undone, so the result is the number
// of references held by others at the time of the call.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

class StaticPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A null handle makes the function allocate its own memory block, and TRUE has that block
    // freed with the last reference. The storage built on top of it thus never touches a disk.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.Get(), STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                           storage.ReleaseAndGetAddressOf()),
              S_OK);
  }
  // A test that deletes the bitmap early must set the member to null, so that the same handle is
  // not deleted again here.
  void TearDown() override { DeleteObject(bitmap); }

  // The defaults describe the request that succeeds, so a test names only the argument it wants to
  // vary. Whatever the object pointer held before is released first.
  HRESULT Create(IDataObject* source, ComPtr<IOleObject>& object, FORMATETC format = BitmapFormat(),
                 DWORD render = OLERENDER_FORMAT, IOleClientSite* site = nullptr) {
    return OleCreateStaticFromData(source, IID_IOleObject, render, &format, site, storage.Get(),
                                   object.ReleaseAndGetVoidAddress());
  }

  // A new bitmap is made for every test, because each one gets its own fixture. Columns 0 to 14
  // are kLeft and 15 to 29 are kRight.
  HBITMAP bitmap = MakeSplitBitmap(30, 12, kLeft, kRight);
  ComPtr<ILockBytes> bytes;
  ComPtr<IStorage> storage;
};

TEST_F(StaticPictureTest, DrawsItsOwnCopyOfTheBitmap) {
  auto source = MakeBitmapDataObject(bitmap);
  ComPtr<IOleObject> object;
  ASSERT_EQ(Create(source.Get(), object), S_OK);
  // Creation fetches the data from the source exactly once.
  EXPECT_EQ(source->calls, 1);
  DeleteObject(bitmap);  // the source's bitmap goes; the picture keeps its copy
  bitmap = nullptr;

  auto view = object.As<IViewObject2>();
  ASSERT_TRUE(view);
  MemoryCanvas canvas(60, 30);
  // The rectangle is 40 - 10 = 30 wide and 17 - 5 = 12 high, the bitmap's own size, so nothing is
  // scaled and the colours meet at x = 10 + 15 = 25.
  const RECTL bounds{10, 5, 40, 17};
  ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(canvas.count({10, 5, 25, 17}, kLeft), 15 * 12);
  EXPECT_EQ(canvas.count({25, 5, 40, 17}, kRight), 15 * 12);
  EXPECT_EQ(canvas.at(9, 5), RGB(255, 255, 255)) << "nothing outside the bounds";
  // Right and bottom edges are exclusive: column 40 is the first one past the picture.
  EXPECT_EQ(canvas.at(40, 16), RGB(255, 255, 255));
  // Twice the size in both directions moves the colour change to x = 30. Columns 29 and 30 on the
  // last row, 23, therefore lie on either side of it.
  const RECTL doubled{0, 0, 60, 24};
  ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), &doubled, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(canvas.at(29, 23), kLeft) << "stretched to the bounds";
  EXPECT_EQ(canvas.at(30, 23), kRight);

  // Only the content aspect can be drawn, and both a device context and a bounds rectangle are
  // required.
  EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, canvas.dc(), &bounds, nullptr, nullptr, 0), DV_E_DVASPECT);
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr, &bounds, nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, canvas.dc(), nullptr, nullptr, nullptr, 0), E_INVALIDARG);
}

TEST_F(StaticPictureTest, TellsItsSizeAndClass) {
  auto source = MakeBitmapDataObject(bitmap);
  ComPtr<IOleObject> object;
  ASSERT_EQ(Create(source.Get(), object), S_OK);
  SIZEL size{};
  ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &size), S_OK);
  // 30 * 2540 / 96 = 793.75 and 12 * 2540 / 96 = 317.5, so the extents are rounded to the nearest
  // unit, with the half going up.
  EXPECT_EQ(size.cx, 794) << "30 pixels at 96 DPI in 0.01 mm";
  EXPECT_EQ(size.cy, 318);
  // Converting back must restore the pixel size despite that rounding: 794 * 96 / 2540 is about
  // 30.01.
  EXPECT_EQ(ombrix::com::HimetricToPixels(size.cx), 30);
  EXPECT_EQ(ombrix::com::HimetricToPixels(size.cy), 12);
  EXPECT_EQ(object->GetExtent(DVASPECT_ICON, &size), DV_E_DVASPECT);
  SIZEL viewSize{};
  ASSERT_EQ(object.As<IViewObject2>()->GetExtent(DVASPECT_CONTENT, -1, nullptr, &viewSize), S_OK);
  EXPECT_EQ(viewSize.cx, 794);
  CLSID clsid{};
  ASSERT_EQ(object->GetUserClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_StaticDib);
  STATSTG stat;
  // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
  ASSERT_EQ(storage->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.clsid, CLSID_StaticDib) << "the class is recorded in the storage";
  EXPECT_EQ(object->DoVerb(0, nullptr, nullptr, 0, nullptr, nullptr), OLE_E_STATIC);
  EXPECT_EQ(OleSetContainedObject(object.Get(), TRUE), S_OK);
  EXPECT_EQ(OleSetContainedObject(nullptr, TRUE), E_INVALIDARG);
}

TEST_F(StaticPictureTest, KeepsItsClientSiteUntilClosed) {
  ComPtr<ombrix::com::ComObject<CountingSite>> site;
  ombrix::com::ComObject<CountingSite>::Create(ombrix::com::PlatformModule(), &site);
  auto source = MakeBitmapDataObject(bitmap);
  ComPtr<IOleObject> object;
  ASSERT_EQ(Create(source.Get(), object, BitmapFormat(), OLERENDER_FORMAT, site.Get()), S_OK);
  // One reference belongs to the test's pointer and one to the picture.
  EXPECT_EQ(References(site.Get()), 2u);
  ComPtr<IOleClientSite> answered;
  ASSERT_EQ(object->GetClientSite(answered.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(answered.Get(), static_cast<IOleClientSite*>(site.Get()));
  // GetClientSite hands out a reference of its own. It is dropped here so that the count after
  // Close shows only whether the picture let go of the site.
  answered.Reset();
  ASSERT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_EQ(References(site.Get()), 1u);
}

TEST_F(StaticPictureTest, RefusesWhatItCannotMake) {
  auto source = MakeBitmapDataObject(bitmap);
  FORMATETC text = BitmapFormat();
  text.cfFormat = CF_TEXT;
  FORMATETC onStream = BitmapFormat();
  onStream.tymed = TYMED_ISTREAM;
  struct Case {
    FORMATETC format;
    DWORD render;
    HRESULT expected;
    const char* what;
  };
  const Case cases[] = {
      {text, OLERENDER_FORMAT, DV_E_FORMATETC, "not a bitmap"},
      {onStream, OLERENDER_FORMAT, DV_E_FORMATETC, "not on TYMED_GDI"},
      {BitmapFormat(), OLERENDER_DRAW, E_NOTIMPL, "only the given format is rendered"},
  };
  for (const Case& c : cases) {
    ComPtr<IOleObject> object;
    EXPECT_EQ(Create(source.Get(), object, c.format, c.render), c.expected) << c.what;
    EXPECT_FALSE(object) << c.what;
  }
  // The format and render option are checked before the source is called, so a refused request
  // costs it nothing.
  EXPECT_EQ(source->calls, 0) << "nothing was asked of the source";

  FORMATETC format = BitmapFormat();
  // Starting from a non-null value shows that a failing call clears the caller's pointer and does
  // not merely leave it alone.
  void* object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(OleCreateStaticFromData(nullptr, IID_IOleObject, OLERENDER_FORMAT, &format, nullptr, storage.Get(), &object),
            E_INVALIDARG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(OleCreateStaticFromData(source.Get(), IID_IOleObject, OLERENDER_FORMAT, &format, nullptr, nullptr, &object),
            E_INVALIDARG) << "a storage is required";
  EXPECT_EQ(OleCreateStaticFromData(source.Get(), IID_IOleObject, OLERENDER_FORMAT, nullptr, nullptr, storage.Get(), &object),
            E_INVALIDARG);
  EXPECT_EQ(OleCreateStaticFromData(source.Get(), IID_IOleObject, OLERENDER_FORMAT, &format, nullptr, storage.Get(), nullptr),
            E_INVALIDARG);
}

TEST_F(StaticPictureTest, PassesOnWhatTheSourceAnswers) {
  auto source = MakeBitmapDataObject(bitmap);
  ComPtr<IOleObject> object;
  // An error from the source reaches the caller unchanged. The setting stays in force until it is
  // put back to S_OK.
  source->failure = E_HANDLE;
  EXPECT_EQ(Create(source.Get(), object), E_HANDLE);
  source->failure = S_OK;
  // Here the source reports success but delivers another medium, so the picture must check what it
  // received as well as what it asked for.
  source->tymed = TYMED_HGLOBAL;
  EXPECT_EQ(Create(source.Get(), object), DV_E_TYMED) << "a medium of another kind";
  EXPECT_FALSE(object);
  source->tymed = TYMED_GDI;
  EXPECT_EQ(Create(source.Get(), object, BitmapFormat(), OLERENDER_FORMAT), S_OK);
  EXPECT_EQ(object.As<IDataObject>(), nullptr) << "a static object offers no data of its own";
  // The failed call, the wrong medium and the success each asked the source once.
  EXPECT_EQ(source->calls, 3);
}

}  // namespace
