// Feeds arbitrary bytes as rich text to the reader, to a document and to a rich edit, with a
// picture put in and a stretch replaced at places the first bytes choose. The control must
// hold as many characters as it reports, every run and picture must lie inside its text
// (a picture on its own WCH_EMBEDDING character), and the lines it kept up to date must be
// the lines a fresh layout gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/controls/rich_edit_document.h"
#include "platform/controls/rich_edit_embedding.h"
#include "platform/controls/rich_edit_ole.h"
#include "platform/controls/rich_edit_rtf.h"
#include "platform/user/window.h"
#include "tests/support/picture_data.h"

namespace {

using ombrix::com::ComPtr;
using namespace ombrix::controls::rich;

void Check(bool holds) {
  if (!holds) std::abort();
}

void CheckRuns(const std::vector<Run>& runs, const std::u16string& text) {
  Check(runs.empty() == text.empty());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Check(runs[i].start < text.size());
    Check(i ? runs[i].start > runs[i - 1].start : runs[i].start == 0);
    if (!runs[i].object) continue;
    Check(text[runs[i].start] == WCH_EMBEDDING);
    Check(i + 1 == runs.size() ? runs[i].start + 1 == text.size() : runs[i + 1].start == runs[i].start + 1);
  }
}

class Square final : public Embedded {
 public:
  SIZE size() const override { return {9, 21}; }
  void Draw(HDC, const RECT&) override {}
};

// A static picture over a bitmap of the fuzzer's, through the platform's OLE pieces.
void InsertPicture(IRichEditOle* ole, LONG cp) {
  static const HBITMAP bitmap = ombrix::test::MakeSplitBitmap(7, 19, RGB(0, 0, 0), RGB(255, 255, 255));
  const auto source = ombrix::test::MakeBitmapDataObject(bitmap);
  ComPtr<ILockBytes> bytes;
  CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.ReleaseAndGetAddressOf());
  ComPtr<IStorage> storage;
  StgCreateDocfileOnILockBytes(bytes.Get(), STGM_SHARE_EXCLUSIVE | STGM_CREATE | STGM_READWRITE, 0, storage.ReleaseAndGetAddressOf());
  FORMATETC format = ombrix::test::BitmapFormat();
  ComPtr<IOleObject> object;
  Check(SUCCEEDED(OleCreateStaticFromData(source.Get(), IID_IOleObject, OLERENDER_FORMAT, &format, nullptr, storage.Get(),
                                          object.ReleaseAndGetVoidAddress())));
  REOBJECT description;
  description.cp = cp;
  description.poleobj = object.Get();
  description.pstg = storage.Get();
  description.dvaspect = DVASPECT_CONTENT;
  ole->InsertObject(&description);
}

LRESULT Send(HWND edit, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) { return SendMessageW(edit, message, wParam, lParam); }

void SelectRange(HWND edit, LONG from, LONG to) {
  CHARRANGE range{from, to};
  Send(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// Line starts and tops as the control reports them.
std::vector<std::pair<LRESULT, LONG>> Lines(HWND edit) {
  std::vector<std::pair<LRESULT, LONG>> lines;
  const LRESULT count = Send(edit, EM_GETLINECOUNT);
  for (LRESULT line = 0; line < count; ++line) {
    const LRESULT start = Send(edit, EM_LINEINDEX, static_cast<WPARAM>(line));
    POINTL at{};
    Send(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), start);
    lines.emplace_back(start, at.y);
  }
  return lines;
}

void CheckControl(HWND edit, const std::u16string& rtf, std::size_t expectedLength, LONG pictureAt, LONG replaceFrom,
                  LONG replaceLength, IRichEditOle* ole) {
  Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(rtf.c_str()));
  Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(rtf.c_str()));
  SelectRange(edit, 0, -1);
  CHARRANGE selected;
  Send(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
  Check(static_cast<std::size_t>(selected.cpMax) == 2 * expectedLength);

  InsertPicture(ole, pictureAt % (selected.cpMax + 1));
  SelectRange(edit, replaceFrom % (selected.cpMax + 2), replaceFrom % (selected.cpMax + 2) + replaceLength);
  Send(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(rtf.c_str()));

  SelectRange(edit, 0, -1);
  Send(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
  std::u16string text(static_cast<std::size_t>(selected.cpMax) + 1, u'\0');
  const LRESULT copied = Send(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
  Check(copied == selected.cpMax);
  for (const PlacedObject& placed : EmbeddedObjects(edit)) {
    Check(placed.position < static_cast<std::size_t>(selected.cpMax));
    Check(text[placed.position] == WCH_EMBEDDING);
  }
  Check(ole->GetObjectCount() == static_cast<LONG>(EmbeddedObjects(edit).size()));

  const auto kept = Lines(edit);
  for (std::size_t line = 1; line < kept.size(); ++line) {
    Check(kept[line].first > kept[line - 1].first);
    Check(kept[line].second > kept[line - 1].second);
  }
  Send(edit, EM_SETTARGETDEVICE, 0, 0);  // lays everything out afresh
  Check(Lines(edit) == kept);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first three bytes choose where the picture goes and which stretch is replaced.
  const std::uint8_t choices[3] = {size > 0 ? data[0] : std::uint8_t{0}, size > 1 ? data[1] : std::uint8_t{0},
                                   size > 2 ? data[2] : std::uint8_t{0}};
  std::u16string rtf = u"{\\rtf1";
  for (std::size_t i = 0; i < size; ++i) rtf += static_cast<char16_t>(data[i]);
  const RichText read = ReadRtf(rtf, {});
  CheckRuns(read.runs, read.text);

  Document document;
  document.Replace(0, 0, read);
  RichText picture;
  picture.AppendObject(std::make_shared<Square>(), {});
  document.Replace(choices[0] % (document.size() + 1), choices[0] % (document.size() + 1), picture);
  CheckRuns(document.runs(), document.text());
  document.Replace(choices[1], static_cast<std::size_t>(choices[1]) + choices[2], read);
  CheckRuns(document.runs(), document.text());
  document.Replace(choices[2] % (document.size() + 1), choices[2] % (document.size() + 1) + choices[0], {});
  CheckRuns(document.runs(), document.text());

  HWND edit = CreateWindowExW(0, RICHEDIT_CLASSW, u"", ES_MULTILINE, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
  SendMessageW(edit, EM_EXLIMITTEXT, 0, 1 << 24);
  ComPtr<IRichEditOle> ole;
  SendMessageW(edit, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.ReleaseAndGetAddressOf()));
  // Messages take text up to its first NUL.
  const std::u16string sent = rtf.substr(0, rtf.find(u'\0'));
  CheckControl(edit, sent, ReadRtf(sent, {}).text.size(), choices[0], choices[1], choices[2], ole.Get());
  DestroyWindow(edit);
  return 0;
}
