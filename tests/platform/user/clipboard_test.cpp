/*
 * Exercises the clipboard through its Win32-style calls. A template helper puts text into a
 * movable global block, and a second one opens the clipboard, copies text out and closes it again.
 * The clipboard is state shared by all the tests, so each test empties it before relying on its
 * contents. The order the calls need is open, empty, set, close; once a set succeeds, the
 * clipboard owns the block.
 */
#include "platform/user/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/base/global_memory.h"
#include "platform/base/last_error.h"
#include "platform/base/winerror.h"

namespace {

template <class Char>
HGLOBAL TextBlock(const std::basic_string<Char>& text) {
  // The extra character is the terminator, which ClipboardText relies on to find the end of the
  // text.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(Char));
  std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(Char));
  GlobalUnlock(block);
  return block;
}

// Returns an empty string both when the clipboard can't be opened and when it lacks the format.
template <class Char>
std::basic_string<Char> ClipboardText(UINT format) {
  if (!OpenClipboard(nullptr)) return {};
  std::basic_string<Char> text;
  if (HANDLE data = GetClipboardData(format)) {
    text = static_cast<const Char*>(GlobalLock(static_cast<HGLOBAL>(data)));
    GlobalUnlock(static_cast<HGLOBAL>(data));
  }
  CloseClipboard();
  return text;
}

void Clear() {
  OpenClipboard(nullptr);
  EmptyClipboard();
  CloseClipboard();
}

TEST(Clipboard, EitherTextFormatGivesTheOtherAfterClosing) {
  // Each text has characters that differ between the forms: U+20AC is one wide unit but the single
  // byte 0x80 in the ANSI text.
  const struct {
    UINT format;
    std::u16string wide;
    std::string ansi;
  } cases[] = {
      {CF_UNICODETEXT, u"caf\u00e9 \u20ac", "caf\xe9 \x80"},
      {CF_TEXT, u"line\r\nnext \u00fc", "line\r\nnext \xfc"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = c.format == CF_TEXT ? TextBlock(c.ansi) : TextBlock(c.wide);
    EXPECT_EQ(SetClipboardData(c.format, block), static_cast<HANDLE>(block));
    // While still open, the clipboard counts just the format that was put; the counterpart is
    // checked after closing.
    EXPECT_EQ(CountClipboardFormats(), 1);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_EQ(ClipboardText<WCHAR>(CF_UNICODETEXT), c.wide);
    EXPECT_EQ(ClipboardText<char>(CF_TEXT), c.ansi);
  }
  Clear();
}

TEST(Clipboard, EmptyingFreesTheDataAndMakesTheOwner) {
  HWND owner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234));
  ASSERT_TRUE(OpenClipboard(owner));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL first = TextBlock(std::string("one"));
  HGLOBAL second = TextBlock(std::string("two"));
  SetClipboardData(CF_TEXT, first);
  SetClipboardData(CF_TEXT, second);
  // GlobalSize gives 0 for a handle that no longer names a block, which is how the freeing is
  // observed.
  EXPECT_EQ(GlobalSize(first), 0u) << "the replaced data is freed";
  EXPECT_EQ(GetClipboardOwner(), owner);
  EXPECT_EQ(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT)), second);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_EQ(CountClipboardFormats(), 0);
  CloseClipboard();
}

TEST(Clipboard, CallsNeedTheClipboardOpenOnTheCallingThread) {
  Clear();
  // No set succeeds with this block, so it stays the test's own and is freed at the end.
  HGLOBAL block = TextBlock(std::string("x"));
  const auto closedError = [] { return GetLastError() == static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN); };
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_TRUE(closedError());
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
  EXPECT_TRUE(closedError());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_TRUE(closedError());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(closedError());

  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL openedElsewhere = TRUE;
  DWORD error = 0;
  std::thread([&] {
    openedElsewhere = OpenClipboard(nullptr);
    // The last error is kept per thread, so it must be read here and not after the join.
    error = GetLastError();
  }).join();
  EXPECT_FALSE(openedElsewhere);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr) << "no rendering on request";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT)) << "nothing was put";
  GlobalFree(block);
}

}  // namespace
