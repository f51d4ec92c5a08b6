/*
 * Sends messages to edit controls in a ControlHost and checks text, selection, clipboard, drawing
 * and the notifications the parent receives. Input goes in through SendMessageW, so each effect is
 * complete when the call returns and no message loop is needed. The host collects notifications
 * until take() fetches them, so tests call take() first to drop what the setup caused. Drawing is
 * judged by counting pixels of one colour in a captured picture.
 */
#include "platform/controls/edit_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/system_colors.h"
#include "platform/gdi/window_capture.h"
#include "platform/user/dialog.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/automation.h"
#include "platform/user/clipboard.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/sequence_match.h"

using ombrix::test::ControlHost;
using ombrix::test::Notification;

namespace {

// Tests with a second box give it kId + 1, so that notifications can be told apart by their id.
constexpr int kId = 4005;

// Holds up to 255 characters and the terminator; longer text would come back cut.
std::u16string Text(HWND edit) {
  WCHAR buffer[256] = {};
  GetWindowTextW(edit, buffer, 256);
  return buffer;
}

// Uses the pointer form of EM_GETSEL, which gives full 32-bit positions, while the return value
// packs them into 16 bits each.
std::pair<DWORD, DWORD> Selection(HWND edit) {
  DWORD from = 0, to = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  return {from, to};
}

// Sends only WM_CHAR, without key presses, so control characters such as a carriage return can be
// typed the same way.
void Type(HWND edit, const std::u16string& text) {
  for (char16_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
}

// Counts exact matches only, so pixels blended with the background are left out. Tests compare
// with a lower bound or with zero, not with an exact number.
int CountColor(HWND window, COLORREF color) {
  HBITMAP picture = ombrix::gdi::CaptureWindow(window);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  BITMAP info;
  GetObjectW(picture, sizeof(info), &info);
  int count = 0;
  // Inside the border, whose shadow shares the grey of disabled text.
  for (int y = 3; y < info.bmHeight - 3; ++y)
    for (int x = 3; x < info.bmWidth - 3; ++x) count += GetPixel(dc, x, y) == color;
  // The bitmap is taken out of the device context first, because a selected bitmap cannot be
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  return count;
}

const Notification kUpdate{WM_COMMAND, EN_UPDATE, kId};
const Notification kChange{WM_COMMAND, EN_CHANGE, kId};

}  // namespace

TEST(EditControl, TypingEditsAtTheCaretAndNotifiesEachChange) {
  ControlHost host;
  HWND edit = host.add(WC_EDIT, u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kId, {0, 0, 200, 22});
  host.take();
  Type(edit, u"ab");
  // One update and one change for each character, with the update first.
  EXPECT_EQ(host.take(), (std::vector<Notification>{kUpdate, kChange, kUpdate, kChange}));
  // Moves the caret from 2 to 1, so the X lands between the two letters and the backspace below
  // removes just that X.
  SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
  Type(edit, u"X");
  EXPECT_EQ(Text(edit), u"aXb");
  SendMessageW(edit, WM_CHAR, u'\b', 0);
  EXPECT_EQ(Text(edit), u"ab");
  SendMessageW(edit, WM_KEYDOWN, VK_HOME, 0);
  SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Text(edit), u"b");
  host.take();
  // The caret is already at 0 in front of the b, so neither this key nor the backspace after it
  // has anything to act on.
  SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(edit, WM_CHAR, u'\b', 0);
  SendMessageW(edit, WM_CHAR, u'\r', 0);
  SendMessageW(edit, WM_CHAR, 0x1B, 0);
  EXPECT_TRUE(host.take().empty()) << "nothing to delete, and Enter and Escape insert nothing";
}

TEST(EditControl, SelectionReplaceAndSetText) {
  ControlHost host;
  HWND edit = host.add(WC_EDIT, u"console", ES_AUTOHSCROLL, kId, {0, 0, 200, 22});
  EXPECT_EQ(Text(edit), u"console");
  SendMessageW(edit, EM_SETSEL, 1, 4);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{1, 4}));
  SendMessageW(edit, EM_SETSEL, 5, 2);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{2, 5})) << "answers the range in order";
  // Positions 2 to 5 of console are the letters nso; replacing them leaves co, the two underscores
  // and le.
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"__"));
  EXPECT_EQ(Text(edit), u"co__le");
  // An end of -1 stands for the end of the text.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{0, 6}));
  Type(edit, u"z");
  EXPECT_EQ(Text(edit), u"z") << "typing replaces the selection";
  // As the input line of the panel puts the caret after a history entry.
  SetWindowTextW(edit, u"history");
  // Position 8 is past the seven characters of the text and is pulled back to 7.
  SendMessageW(edit, EM_SETSEL, 8, 8);
  EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{7, 7}));
  host.take();
  SetWindowTextW(edit, u"");
  EXPECT_EQ(host.take(), (std::vector<Notification>{kUpdate, kChange}));
  EXPECT_EQ(GetWindowTextLengthW(edit), 0);
}

TEST(EditControl, CopyCutAndPasteThroughTheClipboardAndTheirControlCharacters) {
  ControlHost host;
  HWND edit = host.add(WC_EDIT, u"6*7", ES_AUTOHSCROLL, kId, {0, 0, 200, 22});
  HWND password = host.add(WC_EDIT, u"secret", ES_PASSWORD, kId + 1, {0, 30, 200, 22});
  // The rows run in order on the same box and build on each other: 6*7 becomes 3*7, then 3*7+1,
  // then 7+1. Moving or removing a row changes what the later ones must expect.
  const struct {
    const char* what;
    HWND box;
    std::pair<DWORD, DWORD> selection;
    UINT message;  // else the control character below is typed
    WCHAR typed;
    // Put on the clipboard before each row, so a row that must copy nothing can show that the old
    // content is still there.
    std::u16string clipboardBefore;
    std::u16string text;
    std::u16string clipboard;
  } cases[] = {
      {"WM_COPY", edit, {0, 3}, WM_COPY, 0, u"", u"6*7", u"6*7"},
      {"Ctrl+C copies the selection only", edit, {1, 2}, 0, 0x03, u"", u"6*7", u"*"},
      {"nothing selected copies nothing", edit, {1, 1}, 0, 0x03, u"kept", u"6*7", u"kept"},
      {"Ctrl+V pastes over the selection", edit, {0, 1}, 0, 0x16, u"3", u"3*7", u"3"},
      {"a single-line box pastes the first line", edit, {3, 3}, WM_PASTE, 0, u"+1\r\nsecond", u"3*7+1", u"+1\r\nsecond"},
      {"Ctrl+X cuts", edit, {0, 2}, 0, 0x18, u"", u"7+1", u"3*"},
      {"a password box keeps its text to itself", password, {0, 6}, 0, 0x03, u"kept", u"secret", u"kept"},
  };
  for (const auto& c : cases) {
    ombrix::user::PutTextOnClipboard(nullptr, c.clipboardBefore);
    SendMessageW(c.box, EM_SETSEL, c.selection.first, c.selection.second);
    // A zero message means the row types its control character instead.
    if (c.message)
      SendMessageW(c.box, c.message, 0, 0);
    else
      SendMessageW(c.box, WM_CHAR, c.typed, 0);
    EXPECT_EQ(Text(c.box), c.text) << c.what;
    EXPECT_EQ(ombrix::user::TextOnClipboard(nullptr), c.clipboard) << c.what;
  }
}

TEST(EditControl, LimitReadOnlyAndMargins) {
  ControlHost host;
  HWND edit = host.add(WC_EDIT, u"", 0, kId, {0, 0, 200, 22});
  SendMessageW(edit, EM_LIMITTEXT, 3, 0);
  host.take();
  Type(edit, u"abcd");
  EXPECT_EQ(Text(edit), u"abc");
  // The fourth character is refused and reported, so EN_MAXTEXT comes last, after the
  // notifications of the three that fitted.
  EXPECT_EQ(host.take().back(), (Notification{WM_COMMAND, EN_MAXTEXT, kId}));
  SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
  // Read-only stops the user's typing but not the program, so x is set and the y is ignored.
  SetWindowTextW(edit, u"x");
  Type(edit, u"y");
  EXPECT_EQ(Text(edit), u"x");
  LRESULT margins = SendMessageW(edit, EM_GETMARGINS, 0, 0);
  // Both margins are set together, so the right one is passed back as it was read and only the
  // left grows by 16.
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(LOWORD(margins) + 16, HIWORD(margins)));
  EXPECT_EQ(LOWORD(SendMessageW(edit, EM_GETMARGINS, 0, 0)), LOWORD(margins) + 16);
  // Masked to the two flags of interest, so further flags in the answer do not matter.
  EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_HASSETSEL),
            DLGC_WANTCHARS | DLGC_HASSETSEL);
}

TEST(EditControl, CueBannerShowsOnlyWhileEmptyAndUnfocused) {
  ControlHost host;
  HWND edit = host.add(WC_EDIT, u"", WS_BORDER, kId, {0, 0, 240, 22});
  // A second box to hold the focus, since the banner can only be seen while the first box lacks
  // it.
  HWND other = host.add(WC_EDIT, u"", 0, kId + 1, {0, 30, 240, 52});
  SetFocus(other);
  // FALSE asks for the banner to disappear as soon as the box gets the focus, which is checked
  // below.
  EXPECT_TRUE(SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(u"Enter script code to evaluate...")));
  WCHAR cue[64];
  SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 64);
  EXPECT_EQ(std::u16string(cue), u"Enter script code to evaluate...");
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  EXPECT_GT(CountColor(edit, grey), 20) << "the banner is drawn in grey";
  SetFocus(edit);
  EXPECT_EQ(CountColor(edit, grey), 0) << "hidden while focused";
  SetFocus(other);
  SetWindowTextW(edit, u"1+1");
  EXPECT_EQ(CountColor(edit, grey), 0) << "hidden while there is text";
  // Shows that the text really was drawn, so the zero count of grey above does not come from a
  // blank picture.
  EXPECT_GT(CountColor(edit, GetSysColor(COLOR_WINDOWTEXT)), 10);
}

TEST(EditControl, FocusChangesAreNotified) {
  ControlHost host;
  HWND edit = host.add(WC_EDIT, u"", 0, kId, {0, 0, 100, 22});
  HWND other = host.add(WC_EDIT, u"", 0, kId + 1, {0, 30, 100, 52});
  SetFocus(other);
  host.take();
  SetFocus(edit);
  SetFocus(other);
  // On each move the box that loses the focus reports before the one that gains it.
  EXPECT_TRUE(ombrix::test::SequenceMatches(host.take(), std::vector<Notification>{{WM_COMMAND, EN_KILLFOCUS, kId + 1, true},
                                                                                   {WM_COMMAND, EN_SETFOCUS, kId},
                                                                                   {WM_COMMAND, EN_KILLFOCUS, kId},
                                                                                   {WM_COMMAND, EN_SETFOCUS, kId + 1, true}}));
}

// An operator on another thread reads what the box holds after each way of changing it.
TEST(EditControl, OperatorsReadTheTextOfSingleAndMultiLineBoxes) {
  struct Case {
    DWORD style;
    std::u16string created;
    // Runs on the test's own thread, which created the box; only the later read happens on another
    // thread.
    std::function<void(HWND)> change;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {0, u"created", [](HWND) {}, u"created"},
      {ES_MULTILINE | ES_READONLY | WS_VSCROLL, u"first\r\nsecond", [](HWND) {}, u"first\r\nsecond"},
      {ES_MULTILINE, u"", [](HWND edit) { SetWindowTextW(edit, u"set\r\ntext"); }, u"set\r\ntext"},
      {ES_MULTILINE | ES_WANTRETURN, u"a", [](HWND edit) { SendMessageW(edit, WM_KEYDOWN, VK_END, 0), Type(edit, u"\rb"); }, u"a\r\nb"},
      {0, u"console", [](HWND edit) { SendMessageW(edit, EM_SETSEL, 0, 3), Type(edit, u"X"); }, u"Xsole"},
      {ES_MULTILINE, u"one two", [](HWND edit) {
         // Selects the blank between the two words, so the line break takes its place.
         SendMessageW(edit, EM_SETSEL, 3, 4);
         SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"\r\n"));
       }, u"one\r\ntwo"},
      {0, u"gone", [](HWND edit) { SendMessageW(edit, EM_SETSEL, 0, -1), SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 0); }, u""},
  };
  ControlHost host;
  for (const auto& c : cases) {
    // Each case gets a new box, because the style is part of the case; it is destroyed at the end
    // of the round, so the shared id stays unique.
    HWND edit = host.add(WC_EDIT, c.created.c_str(), c.style, kId, {0, 0, 200, 60});
    c.change(edit);
    EXPECT_EQ(Text(edit), c.expected);
    // The test thread waits in get() and handles no messages meanwhile, so the read has to finish
    // without the help of the thread that owns the box.
    const std::u16string read = std::async(std::launch::async, [edit] { return ombrix::automation::ReadText(edit); }).get();
    EXPECT_EQ(read, c.expected) << "style " << c.style;
    DestroyWindow(edit);
  }
}
