// Objects embedded in the rich edit through its OLE interface: one character each, laid out
// at their size, drawn at their place, and dropped with their character.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/controls/rich_edit_ole.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/window_capture.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/picture_data.h"

using ombrix::com::ComPtr;
using ombrix::test::ControlHost;

namespace {

// Two colours that tell which half of a picture a pixel belongs to. The inverse of kLeft, (25,
// 215, 215), equals neither of them.
constexpr COLORREF kLeft = RGB(230, 40, 40);
constexpr COLORREF kRight = RGB(40, 40, 230);

// COM has no call to ask for the count, but Release returns what is left after undoing the AddRef.
// The answer includes the caller's own reference: 1 means that nobody else holds the object.
ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Gives each test a read-only edit, its OLE interface and the pixel metrics of the font it uses.
// Tests that need another class or size call Make and destroy that window themselves.
class RichEditObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The negative height asks for characters of 14 units rather than cells of 14. The fixed pitch
    // lets one charWidth stand for any letter.
    font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FIXED_PITCH, u"Courier New");
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    textHeight = metrics.tmHeight;
    descent = metrics.tmDescent;
    SIZE size{};
    GetTextExtentPoint32W(dc, u"x", 1, &size);
    charWidth = size.cx;
    // Puts the DC's first font back, so that the font is selected nowhere when TearDown deletes
    // it.
    SelectObject(dc, old);
    DeleteDC(dc);
    edit = Make(RICHEDIT_CLASSW);
    ole = OleOf(edit);
    ASSERT_TRUE(ole);
  }
  void TearDown() override {
    // The interface goes before the window, and the window before the font it draws with. A test
    // that has destroyed the edit itself leaves nullptr here, for which DestroyWindow merely
    // fails.
    ole.Reset();
    DestroyWindow(edit);
    for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
    DeleteObject(font);
  }

  HWND Make(LPCWSTR className, int width = 300, int height = 200) {
    // ES_READONLY keeps typing out, but messages and the OLE interface still change the text.
    // ES_NOHIDESEL keeps the selection drawn without the focus, which the check for an inverted
    // picture needs.
    HWND made = host.add(className, u"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL, 4009, {0, 0, width, height});
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return made;
  }
  // The message hands out a counted reference, which the ComPtr takes over and releases.
  static ComPtr<IRichEditOle> OleOf(HWND window) {
    ComPtr<IRichEditOle> answered;
    EXPECT_EQ(SendMessageW(window, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(answered.ReleaseAndGetAddressOf())), TRUE);
    return answered;
  }
  // A static picture of a new bitmap, left half kLeft, right half kRight.
  ComPtr<IOleObject> Picture(int width, int height) {
    bitmaps.push_back(ombrix::test::MakeSplitBitmap(width, height, kLeft, kRight));
    auto source = ombrix::test::MakeBitmapDataObject(bitmaps.back());
    ComPtr<ILockBytes> bytes;
    // The object's storage lives in global memory instead of a file; TRUE frees that memory along
    // with the last reference to the lock bytes.
    CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.ReleaseAndGetAddressOf());
    ComPtr<IStorage> storage;
    StgCreateDocfileOnILockBytes(bytes.Get(), STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0,
                                 storage.ReleaseAndGetAddressOf());
    FORMATETC format = ombrix::test::BitmapFormat();
    ComPtr<IOleObject> object;
    EXPECT_EQ(OleCreateStaticFromData(source.Get(), IID_IOleObject, OLERENDER_FORMAT, &format, nullptr, storage.Get(),
                                      object.ReleaseAndGetVoidAddress()),
              S_OK);
    return object;
  }
  // Fills in just position, object, aspect and class; the other fields stay as REOBJECT starts
  // out, which is why DescribesItsObjects expects no site. Callers may pass a temporary from
  // Picture: it lives until the whole expression ends, and by then the control has its own
  // reference.
  static HRESULT Insert(IRichEditOle* into, IOleObject* object, LONG cp = REO_CP_SELECTION) {
    REOBJECT description;
    description.cp = cp;
    description.poleobj = object;
    description.dvaspect = DVASPECT_CONTENT;
    object->GetUserClassID(&description.clsid);
    return into->InsertObject(&description);
  }
  static void Select(HWND window, LONG from, LONG to) {
    CHARRANGE range{from, to};
    SendMessageW(window, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
  }
  static CHARRANGE Selection(HWND window) {
    CHARRANGE range{};
    SendMessageW(window, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
  }
  static std::u16string Text(HWND window) {
    // Leaves room for the terminator, then cuts to the count that was really copied: three
    // characters need a buffer of four and end as a string of three.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  static POINTL PosFromChar(HWND window, LONG position) {
    POINTL point{};
    // The rich edit takes the point to fill in wParam and the character position in lParam.
    SendMessageW(window, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), position);
    return point;
  }

  ControlHost host{400, 300};
  HFONT font = nullptr;
  // Pixel values measured in SetUp. Expected places are worked out from them, so the tests do not
  // rest on one particular rendering of the font.
  int textHeight = 0, descent = 0, charWidth = 0;
  HWND edit = nullptr;
  ComPtr<IRichEditOle> ole;
  // Picture adds to this, and the bitmaps are kept until TearDown, after the edit is gone.
  std::vector<HBITMAP> bitmaps;
};

TEST_F(RichEditObjectsTest, APictureIsOneEmbeddingCharacterEverywhere) {
  struct Case {
    LPCWSTR className;
    // Whether EM_GETSELTEXT answers in UTF-16. The ANSI class answers in bytes, so for it just the
    // count of 3 is compared, not the embedding character.
    bool wide;
  };
  for (const Case& c : {Case{RICHEDIT_CLASSW, true}, Case{RICHEDIT_CLASSA, false}}) {
    HWND window = Make(c.className);
    auto windowOle = OleOf(window);
    SetWindowTextW(window, u"ab");
    Select(window, 2, 2);
    ASSERT_EQ(Insert(windowOle.Get(), Picture(10, 10).Get()), S_OK);
    EXPECT_EQ(GetWindowTextLengthW(window), 3);
    EXPECT_EQ(Text(window), std::u16string(u"ab") + WCH_EMBEDDING);
    EXPECT_EQ(Selection(window).cpMin, 3) << "the caret follows the picture";
    EXPECT_EQ(Selection(window).cpMax, 3);
    Select(window, 0, -1);
    EXPECT_EQ(Selection(window).cpMax, 3);
    char16_t buffer[8] = {};
    EXPECT_EQ(SendMessageW(window, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 3);
    if (c.wide) {
      EXPECT_EQ(buffer[2], WCH_EMBEDDING);
    }
    EXPECT_EQ(windowOle->GetObjectCount(), 1);
    DestroyWindow(window);
  }
}

TEST_F(RichEditObjectsTest, InsertsAtTheSelectionOrAtTheGivenPosition) {
  SetWindowTextW(edit, u"hello");
  // Positions 1 to 3 are "el"; the picture takes their place at 1 and the caret goes to 2.
  Select(edit, 1, 3);
  ASSERT_EQ(Insert(ole.Get(), Picture(8, 8).Get()), S_OK);
  EXPECT_EQ(Text(edit), u"h\uFFFClo") << "the selection is replaced";
  EXPECT_EQ(Selection(edit).cpMin, 2);
  ASSERT_EQ(Insert(ole.Get(), Picture(8, 8).Get(), 0), S_OK);
  ASSERT_EQ(Insert(ole.Get(), Picture(8, 8).Get(), 100), S_OK);
  EXPECT_EQ(Text(edit), u"\uFFFCh\uFFFClo\uFFFC") << "at the start, and past the end at the end";
  // Of the negative positions, REO_CP_SELECTION has a meaning of its own, while -5 has none and is
  // refused. The counts at the end show that the refused calls inserted nothing.
  EXPECT_EQ(Insert(ole.Get(), Picture(8, 8).Get(), -5), E_INVALIDARG);
  REOBJECT empty;
  EXPECT_EQ(ole->InsertObject(&empty), E_INVALIDARG) << "no object";
  EXPECT_EQ(ole->InsertObject(nullptr), E_INVALIDARG);
  EXPECT_EQ(ole->GetObjectCount(), 3);
  EXPECT_EQ(GetWindowTextLengthW(edit), 6);
}

TEST_F(RichEditObjectsTest, DescribesItsObjects) {
  SetWindowTextW(edit, u"xy");
  // Both pictures are held here so that their pointers can be compared with the ones GetObject
  // answers.
  auto first = Picture(30, 12);
  auto second = Picture(30, 12);
  Select(edit, 1, 1);
  ASSERT_EQ(Insert(ole.Get(), first.Get()), S_OK);
  // The text is now x, first, y, second, so the pictures stand at 1 and 3. An index counts
  // pictures, a cp counts characters.
  ASSERT_EQ(Insert(ole.Get(), second.Get(), 3), S_OK);
  struct Case {
    LONG index;
    // Read only when the index is REO_IOB_USE_CP.
    LONG cp;
    LONG selectFrom, selectTo;
    IOleObject* expected;
    const char* what;
  };
  // A selection finds an object only if it covers exactly that one: 1 to 2 is the first picture,
  // while 0 to 2 takes in the "x" too and finds nothing.
  const Case cases[] = {
      {0, 0, 0, 0, first.Get(), "the first in text order"},
      {1, 0, 0, 0, second.Get(), "the second"},
      {2, 0, 0, 0, nullptr, "no third"},
      {REO_IOB_USE_CP, 3, 0, 0, second.Get(), "the one at cp 3"},
      {REO_IOB_USE_CP, 2, 0, 0, nullptr, "a character, not an object"},
      {REO_IOB_SELECTION, 0, 1, 2, first.Get(), "the one selected"},
      {REO_IOB_SELECTION, 0, 0, 2, nullptr, "more than an object selected"},
  };
  for (const Case& c : cases) {
    Select(edit, c.selectFrom, c.selectTo);
    REOBJECT description;
    description.cp = c.cp;
    const HRESULT hr = ole->GetObject(c.index, &description, REO_GETOBJ_ALL_INTERFACES);
    ASSERT_EQ(hr, c.expected ? S_OK : E_INVALIDARG) << c.what;
    if (!c.expected) continue;
    EXPECT_EQ(description.poleobj, c.expected) << c.what;
    EXPECT_EQ(description.cp, c.expected == first.Get() ? 1 : 3) << c.what;
    EXPECT_EQ(description.clsid, CLSID_StaticDib);
    // One inch is 2540 HIMETRIC units, so at 96 pixels to the inch 30 * 2540 / 96 = 793.75,
    // rounded to 794.
    EXPECT_EQ(description.sizel.cx, 794) << "30 pixels in HIMETRIC";
    EXPECT_EQ(description.dvaspect, static_cast<DWORD>(DVASPECT_CONTENT));
    EXPECT_EQ(description.polesite, nullptr) << "none was given";
    // GetObject hands out counted references, and the caller has to release them; the storage may
    // be absent.
    description.poleobj->Release();
    if (description.pstg) description.pstg->Release();
  }
  REOBJECT wrongSize;
  // REOBJECT carries its own size, and a size that does not fit the structure is refused.
  wrongSize.cbStruct = 12;
  EXPECT_EQ(ole->GetObject(0, &wrongSize, REO_GETOBJ_NO_INTERFACES), E_INVALIDARG);
  EXPECT_EQ(ole->GetLinkCount(), 0);
}

TEST_F(RichEditObjectsTest, AnObjectGoesWithItsCharacter) {
  SetWindowTextW(edit, u"one two");
  auto picture = Picture(10, 10);
  Select(edit, 3, 3);
  ASSERT_EQ(Insert(ole.Get(), picture.Get()), S_OK);
  // One reference is the local pointer's, the other the control's.
  const ULONG held = References(picture.Get());
  EXPECT_EQ(held, 2u) << "the control keeps a reference";

  // Replacing one character before the picture by four moves it by three, from 3 to 6.
  Select(edit, 0, 1);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"NEW "));
  EXPECT_EQ(Text(edit), u"NEW ne\uFFFC two") << "text before it moves it";
  REOBJECT description;
  ASSERT_EQ(ole->GetObject(0, &description, REO_GETOBJ_NO_INTERFACES), S_OK);
  EXPECT_EQ(description.cp, 6);
  // Positions 5 to 8 are "e", the picture and the blank after it, so the picture is deleted as
  // part of a longer stretch.
  Select(edit, 5, 8);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"-"));
  EXPECT_EQ(Text(edit), u"NEW n-two");
  EXPECT_EQ(ole->GetObjectCount(), 0);
  EXPECT_EQ(References(picture.Get()), 1u) << "the control let it go";

  ASSERT_EQ(Insert(ole.Get(), picture.Get()), S_OK);
  // This picture has no other holder than the control, while the first one is still held here, so
  // its count can be read after the text is replaced.
  ASSERT_EQ(Insert(ole.Get(), Picture(10, 10).Get()), S_OK);
  SetWindowTextW(edit, u"fresh");
  EXPECT_EQ(ole->GetObjectCount(), 0) << "new text drops every object";
  EXPECT_EQ(References(picture.Get()), 1u);

  ASSERT_EQ(Insert(ole.Get(), picture.Get()), S_OK);
  DestroyWindow(edit);
  // Keeps TearDown from destroying the same window again.
  edit = nullptr;
  EXPECT_EQ(References(picture.Get()), 1u) << "the control's end ends its references";
  // The interface is still referenced by the fixture, so it has to answer without its window.
  // Calls that return an HRESULT say E_UNEXPECTED; GetObjectCount returns a number and says 0.
  ComPtr<IOleClientSite> site;
  EXPECT_EQ(ole->GetClientSite(site.ReleaseAndGetAddressOf()), E_UNEXPECTED) << "the interface outlives the window";
  EXPECT_EQ(Insert(ole.Get(), picture.Get()), E_UNEXPECTED);
  EXPECT_EQ(ole->GetObjectCount(), 0);
}

TEST_F(RichEditObjectsTest, TheTextLimitCountsObjects) {
  SendMessageW(edit, EM_EXLIMITTEXT, 0, 3);
  SetWindowTextW(edit, u"ab");
  Select(edit, 2, 2);
  EXPECT_EQ(Insert(ole.Get(), Picture(8, 8).Get()), S_OK);
  EXPECT_EQ(Insert(ole.Get(), Picture(8, 8).Get()), E_FAIL) << "no room left";
  EXPECT_EQ(GetWindowTextLengthW(edit), 3);
  // The selected character makes room: 3 - 1 + 1 is still 3, so the limit is kept although the
  // text was full.
  Select(edit, 0, 1);
  EXPECT_EQ(Insert(ole.Get(), Picture(8, 8).Get()), S_OK) << "in place of a character";
  EXPECT_EQ(Text(edit), u"\uFFFCb\uFFFC");
}

TEST_F(RichEditObjectsTest, LinesTakeTheSizeOfTheirPictures) {
  struct Case {
    int width, height;
    int lineHeight;
    const char* what;
  };
  // A picture's bottom edge stands on the baseline and the text's descent stays below it, which
  // gives 40 + descent. A picture one pixel high ends well within the text's ascent, so it adds
  // nothing to the line, however wide it is.
  const Case cases[] = {
      {20, 40, 40 + descent, "a tall picture stands on the baseline"},
      {150, 1, textHeight, "a thin one leaves the text's height"},
  };
  for (const Case& c : cases) {
    SetWindowTextW(edit, u"ab\r\ncd");
    Select(edit, 1, 1);
    ASSERT_EQ(Insert(ole.Get(), Picture(c.width, c.height).Get()), S_OK);
    // The text is a, picture, b, mark, c, d: position 4 starts the second line, so the difference
    // in y is the height of the first.
    EXPECT_EQ(PosFromChar(edit, 4).y - PosFromChar(edit, 0).y, c.lineHeight) << c.what;
    EXPECT_EQ(PosFromChar(edit, 2).x - PosFromChar(edit, 1).x, c.width) << c.what << ": the picture's width";
    EXPECT_EQ(PosFromChar(edit, 1).x - PosFromChar(edit, 0).x, charWidth);
  }
  SetWindowTextW(edit, u"ab\r\ncd");
  EXPECT_EQ(PosFromChar(edit, 3).y - PosFromChar(edit, 0).y, textHeight) << "without pictures, lines of text";
  // A point just inside the second line, near its left edge, must hit that line's first character,
  // at 3 now that there is no picture.
  POINTL below{5, textHeight + 2};
  EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&below)), 3);
}

// Line starts and tops, as kept up to date and as laid out afresh, must agree after changes.
TEST_F(RichEditObjectsTest, ChangedLinesMoveTheLinesAfterThem) {
  // Pairs each line's first character with its top, so both a wrong break and a wrong height show
  // up.
  const auto lines = [&] {
    std::vector<std::pair<LRESULT, LONG>> found;
    const LRESULT count = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    for (LRESULT line = 0; line < count; ++line) {
      const LRESULT start = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
      found.emplace_back(start, PosFromChar(edit, static_cast<LONG>(start)).y);
    }
    return found;
  };
  SetWindowTextW(edit, u"one\r\ntwo\r\nthree words that wrap around the narrow width of the control\r\nfour");
  struct Step {
    LONG from, to;
    int pictureHeight;  // 0: delete the range instead
    const char* what;
  };
  // Each step works on what the steps before it left, so its positions count the pictures already
  // there. The picture put in at 0 by the second step moves the rest on by one, and the fourth
  // step takes it out again with the range 0 to 1.
  const Step steps[] = {
      {5, 5, 50, "a tall picture in the second line"},
      {0, 0, 30, "a shorter one in the first"},
      {20, 20, 60, "one in the wrapped paragraph"},
      {0, 1, 0, "the first picture goes"},
      {4, 8, 0, "a stretch across a paragraph mark and a picture"},
  };
  for (const Step& step : steps) {
    Select(edit, step.from, step.to);
    if (step.pictureHeight) {
      ASSERT_EQ(Insert(ole.Get(), Picture(12, step.pictureHeight).Get()), S_OK) << step.what;
    } else {
      SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u""));
    }
    // The lines have to be read before the message below, which throws away the layout that is
    // being tested.
    const auto kept = lines();
    SendMessageW(edit, EM_SETTARGETDEVICE, 0, 0);  // lays everything out afresh
    EXPECT_EQ(kept, lines()) << step.what;
  }
}

// A text ending in a line break has a last, empty line that belongs to the last paragraph:
// filling it must not leave that line behind as well (found by fuzzing).
TEST_F(RichEditObjectsTest, FillingTheLineAfterAFinalLineBreak) {
  struct Case {
    const char16_t* text;
    const char16_t* appended;  // nullptr: a picture
    std::vector<LRESULT> starts;
  };
  // In "a\line" with "b" added, the break is position 1 and "b" is 2, so the lines start at 0 and
  // 2. A leftover empty line would show as one more start. Adding "b", a paragraph mark and "c"
  // puts the mark at 3 and a third line at 4.
  const Case cases[] = {
      {u"{\\rtf1 \\line\\line}", nullptr, {0, 1, 2}},
      {u"{\\rtf1 a\\line}", u"b", {0, 2}},
      {u"{\\rtf1 a\\line}", u"b\r\nc", {0, 2, 4}},
      {u"{\\rtf1 a\\par}", u"b", {0, 2}},
  };
  for (const Case& c : cases) {
    SetWindowTextW(edit, c.text);
    // The length counts a paragraph mark as CR LF: 3 for "a\par", whose last position is 2. The
    // selection is held to the end of the text, so the caret still lands there.
    const LONG end = GetWindowTextLengthW(edit);
    Select(edit, end, end);
    if (c.appended) {
      SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(c.appended));
    } else {
      ASSERT_EQ(Insert(ole.Get(), Picture(9, 19).Get()), S_OK);
    }
    std::vector<LRESULT> starts;
    for (LRESULT line = 0; line < SendMessageW(edit, EM_GETLINECOUNT, 0, 0); ++line)
      starts.push_back(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    EXPECT_EQ(starts, c.starts) << (c.appended ? "text" : "a picture") << " after " << GetWindowTextLengthW(edit) << " characters";
  }
}

TEST_F(RichEditObjectsTest, ScrollingKeepsATallLastLineInView) {
  HWND small = Make(RICHEDIT_CLASSW, 200, 100);
  auto smallOle = OleOf(small);
  for (int i = 0; i < 4; ++i) {
    const LONG end = GetWindowTextLengthW(small);
    Select(small, end, end);
    // From the second round on, a paragraph mark goes in first, so the pictures stand on four
    // lines of their own, at positions 0, 2, 4 and 6.
    SendMessageW(small, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(i ? u"\r" : u""));
    ASSERT_EQ(Insert(smallOle.Get(), Picture(10, 45).Get()), S_OK);
  }
  // Lines of 45 + descent pixels: the last (line 3) fits below line 2, not below line 1.
  EXPECT_EQ(SendMessageW(small, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  EXPECT_EQ(PosFromChar(small, 4).y, 0);
  POINTL onLast{5, 45 + descent + 5};
  EXPECT_EQ(SendMessageW(small, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&onLast)), 6);
  DestroyWindow(small);
}

TEST_F(RichEditObjectsTest, PicturesAreDrawnAtTheirPlace) {
  SetWindowTextW(edit, u"ab");
  Select(edit, 1, 1);
  ASSERT_EQ(Insert(ole.Get(), Picture(20, 30).Get()), S_OK);
  // Keeps the selection off the picture, so that the first capture shows its own colours.
  Select(edit, 3, 3);
  HBITMAP shot = ombrix::gdi::CaptureWindow(edit);
  ASSERT_NE(shot, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shot);
  const POINTL at = PosFromChar(edit, 1);
  const int top = at.y;  // the picture is the tallest on its line: from the line's top down to the baseline
  EXPECT_EQ(GetPixel(dc, at.x, top), kLeft);
  // The picture is 20 by 30 with its halves meeting at column 10. Columns 9 and 10 test that seam,
  // row 29 the last row, and column 20 and row 30 the first pixels outside.
  EXPECT_EQ(GetPixel(dc, at.x + 9, top + 29), kLeft);
  EXPECT_EQ(GetPixel(dc, at.x + 10, top + 29), kRight);
  EXPECT_EQ(GetPixel(dc, at.x + 19, top), kRight);
  EXPECT_NE(GetPixel(dc, at.x + 20, top), kRight) << "the picture ends at its width";
  EXPECT_NE(GetPixel(dc, at.x, top + 30), kLeft) << "and at the baseline";
  // A bitmap has to be out of the DC before it can be deleted; the DC itself is used again for the
  // second capture.
  SelectObject(dc, old);
  DeleteObject(shot);

  // Selects exactly the picture. Selecting does not change the layout, so the point found above
  // still holds.
  Select(edit, 1, 2);
  shot = ombrix::gdi::CaptureWindow(edit);
  old = SelectObject(dc, shot);
  EXPECT_EQ(GetPixel(dc, at.x, top), RGB(255 - 230, 255 - 40, 255 - 40)) << "a selected picture is inverted";
  SelectObject(dc, old);
  DeleteObject(shot);
  DeleteDC(dc);
}

}  // namespace
