/*
 * Copies from the rich edit with WM_COPY and reads the clipboard back in its Unicode and its ANSI
 * text format. The clipboard is shared by the whole session, so each clipboard test first copies
 * text of its own and judges by that. The last test moves the mouse over the control and looks at
 * the cursor.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/base/global_memory.h"
#include "platform/controls/rich_edit.h"
#include "platform/user/clipboard.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/queued_messages.h"

using ombrix::test::ControlHost;

namespace {

// An empty result stands for a clipboard that did not open as well as for a missing format. The
// handle stays the clipboard's: the text is copied out up to its terminator, then the handle is
// unlocked but not freed.
template <class Char>
std::basic_string<Char> ClipboardText(UINT format) {
  std::basic_string<Char> text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(format)) {
    text = static_cast<const Char*>(GlobalLock(static_cast<HGLOBAL>(data)));
    GlobalUnlock(static_cast<HGLOBAL>(data));
  }
  CloseClipboard();
  return text;
}

void Select(HWND edit, LONG from, LONG to) {
  CHARRANGE range{from, to};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

TEST(RichEditClipboard, CopyPutsTheSelectionInBothTextFormats) {
  // In the third case positions 3 to 9 hold "st", one paragraph mark and "sec"; the mark is one
  // character in the control and CR LF on the clipboard. In the ANSI format the euro sign is the
  // byte 0x80.
  const struct {
    const char16_t* content;
    LONG from, to;
    std::u16string wide;
    std::string ansi;
  } cases[] = {
      {u"hello world", 6, 11, u"world", "world"},
      {u"hello world", 0, -1, u"hello world", "hello world"},
      {u"first\rsecond\rthird", 3, 9, u"st\r\nsec", "st\r\nsec"},
      {u"{\\rtf1 caf\\'e9 {\\b bold}\\par next}", 0, 9, u"caf\u00e9 bold", "caf\xe9 bold"},
      {u"price \u20ac5", 6, 8, u"\u20ac5", "\x80" "5"},
  };
  ControlHost host;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ansi));
    HWND edit = host.add(RICHEDIT_CLASSA, u"", ES_MULTILINE, 1, {0, 0, 200, 100});
    SetWindowTextW(edit, c.content);
    Select(edit, c.from, c.to);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText<WCHAR>(CF_UNICODETEXT), c.wide);
    EXPECT_EQ(ClipboardText<char>(CF_TEXT), c.ansi);
    EXPECT_EQ(GetClipboardOwner(), edit);
    DestroyWindow(edit);
  }
}

TEST(RichEditClipboard, NothingSelectedLeavesTheClipboardAlone) {
  ControlHost host;
  HWND edit = host.add(RICHEDIT_CLASSA, u"", ES_MULTILINE, 1, {0, 0, 200, 100});
  SetWindowTextW(edit, u"some text");
  Select(edit, 0, 4);
  SendMessageW(edit, WM_COPY, 0, 0);
  // The start, the middle and the end of the nine characters: with nothing selected, the earlier
  // "some" must stay.
  for (LONG at : {0, 4, 9}) {
    Select(edit, at, at);
    SendMessageW(edit, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText<WCHAR>(CF_UNICODETEXT), u"some");
  }
  SetWindowTextW(edit, u"");
  SendMessageW(edit, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText<char>(CF_TEXT), "some");
}

TEST(RichEditCursor, TheMouseOverTheTextShowsTheIBeam) {
  ControlHost host;
  HWND edit = host.add(RICHEDIT_CLASSA, u"text", ES_MULTILINE, 1, {0, 0, 200, 100});
  // Clears the cursor first, so an I-beam left from before cannot satisfy the check.
  SetCursor(nullptr);
  ASSERT_TRUE(ombrix::user::InjectMouse(edit, WM_MOUSEMOVE, POINT{5, 5}));
  ombrix::test::DispatchQueued();
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
}

}  // namespace
