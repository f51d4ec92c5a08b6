/*
 * Drives a drop-down list combo box through its messages, as a program and as a user would.
 * Strings are added and read back by index, then the selection is changed by call, by key and by
 * mouse. ControlHost records the notifications, which separates silent changes made by the program
 * from those the user causes. Calls to take() before an action clear earlier entries, so each
 * comparison covers that action alone.
 */
#include "platform/controls/combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/user/input.h"
#include "platform/user/window_position.h"
#include "platform/user/window_tree.h"
#include "tests/platform/controls/control_host.h"

using ombrix::test::ControlHost;
using ombrix::test::Notification;

namespace {

constexpr int kId = 4008;

// Reads every item in list order. Indexes stay below the count, so the length query cannot answer
// CB_ERR.
std::vector<std::u16string> Items(HWND combo) {
  std::vector<std::u16string> out;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, so the buffer gets one
    // more unit, removed again below. For a.js that is 4 + 1 units, then back to 4.
    std::u16string text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.pop_back();
    out.push_back(text);
  }
  return out;
}

LRESULT Add(HWND combo, const char16_t* text) { return SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

}  // namespace

TEST(ComboBox, SortedListOrdersWithoutCaseAndKeepsItemData) {
  ControlHost host;
  HWND combo = host.add(WC_COMBOBOX, u"", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, kId, {0, 0, 200, 100});
  EXPECT_EQ(Add(combo, u""), 0);
  EXPECT_EQ(Add(combo, u"http://b.test/page"), 1);
  EXPECT_EQ(Add(combo, u"Script.js"), 2);
  EXPECT_EQ(Add(combo, u"a.js"), 1) << "the answer is the sorted position";
  EXPECT_EQ(Add(combo, u"HTTP://A.test/"), 2);
  EXPECT_EQ(Items(combo), (std::vector<std::u16string>{u"", u"a.js", u"HTTP://A.test/", u"http://b.test/page", u"Script.js"}));
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 3, 0x1234), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 3, 0), 0x1234);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zz first")), 0) << "insertion ignores the order";
  // A start of -1 searches from the first item. Script.js stood at 4 in the sorted list and is at
  // 5 since the insertion at 0. The match ignores case but needs the whole string.
  EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"script.JS")), 5);
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXT, 99, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST(ComboBox, SelectionByCallIsSilentAndByTheUserNotified) {
  ControlHost host;
  HWND combo = host.add(WC_COMBOBOX, u"", CBS_DROPDOWNLIST, kId, {0, 0, 200, 100});
  for (auto text : {u"one", u"two", u"three"}) Add(combo, text);
  // Drops anything sent while the list was being filled.
  host.take();
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  WCHAR shown[16];
  GetWindowTextW(combo, shown, 16);
  EXPECT_EQ(std::u16string(shown), u"two");
  EXPECT_TRUE(host.take().empty()) << "CB_SETCURSEL sends no CBN_SELCHANGE";
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  // The selection already sits on the last item, index 2, so this key press changes nothing and
  // must not add a second CBN_SELCHANGE.
  SendMessageW(combo, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(host.take(), (std::vector<Notification>{{WM_COMMAND, CBN_SELCHANGE, kId}})) << "no change past the end";
  // An index out of range also removes the selection: CB_ERR comes back both here and from the
  // next CB_GETCURSEL.
  EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
}

TEST(ComboBox, TheDroppedListChoosesWithTheMouse) {
  ControlHost host;
  HWND combo = host.add(WC_COMBOBOX, u"", CBS_DROPDOWNLIST, kId, {0, 0, 200, 100});
  for (auto text : {u"one", u"two", u"three"}) Add(combo, text);
  host.take();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The list is a window of its own, not a child of the host, so it is looked up by class. The
  // lookup relies on no other combo box having a list window around.
  HWND list = FindWindowW(u"ComboLBox", nullptr);
  ASSERT_NE(list, nullptr);
  RECT field, dropped;
  GetWindowRect(combo, &field);
  GetWindowRect(list, &dropped);
  EXPECT_EQ(dropped.top, field.bottom) << "the list hangs under the field";
  // The height of 100 given at creation is not the height of the field, which stays below 40.
  EXPECT_LT(field.bottom - field.top, 40) << "the window keeps the field's height";
  RECT client;
  GetClientRect(list, &client);
  // Three pixels above the bottom edge lies the last row, which is index 2 when all three items
  // are visible. The button release alone makes the choice, with no press sent before it.
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, static_cast<WORD>(client.bottom - 3)));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  // The order matters as well as the set: opening comes first, then the change, its confirmation
  // and the closing.
  EXPECT_EQ(host.take(), (std::vector<Notification>{{WM_COMMAND, CBN_DROPDOWN, kId},
                                                    {WM_COMMAND, CBN_SELCHANGE, kId},
                                                    {WM_COMMAND, CBN_SELENDOK, kId},
                                                    {WM_COMMAND, CBN_CLOSEUP, kId}}));
}
