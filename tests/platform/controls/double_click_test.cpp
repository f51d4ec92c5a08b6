// Double clicks on controls as the desktop delivers them (press, release, press, release: the
// second press comes as a double-click message): a text box selects the word under the mouse,
// or the blanks there; a drop-down field opens its list and closes it again.
#include <gtest/gtest.h>

#include <utility>

#include "platform/base/text_conversion.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/rich_edit.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "tests/platform/controls/control_host.h"
#include "tests/support/queued_messages.h"

namespace {

std::pair<DWORD, DWORD> Selection(HWND box) {
  DWORD from = 0, to = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  return {from, to};
}

// The point of the box where a press puts the caret before the character at index.
POINT PointBefore(HWND box, DWORD index) {
  for (int x = 0; x < 200; ++x) {
    SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 8));
    SendMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(x, 8));
    if (Selection(box).first == index) return POINT{x, 8};
  }
  ADD_FAILURE() << "no point puts the caret at " << index;
  return POINT{};
}

void DoubleClick(HWND window, POINT point) {
  for (int press = 0; press < 2; ++press) {
    ombrix::user::InjectDesktopMouse(window, WM_LBUTTONDOWN, point);
    ombrix::user::InjectDesktopMouse(window, WM_LBUTTONUP, point);
  }
}

TEST(DoubleClick, SelectsTheWordOrTheBlanksUnderTheMouse) {
  struct Case {
    DWORD inside;  // the character the presses land on
    std::pair<DWORD, DWORD> word;
  };
  const Case cases[] = {{7, {6, 10}}, {0, {0, 5}}, {11, {10, 12}}, {16, {12, 17}}};
  for (const LPCWSTR boxClass : {WC_EDIT, RICHEDIT_CLASSW}) {
    ombrix::test::ControlHost host;
    HWND box = host.add(boxClass, u"alpha beta  gamma", ES_AUTOHSCROLL, 100, {0, 0, 250, 22});
    for (const Case& c : cases) {
      const POINT point = PointBefore(box, c.inside);
      DoubleClick(box, point);
      ombrix::test::DispatchQueued();
      EXPECT_EQ(Selection(box), c.word) << ombrix::WideToUtf8(boxClass) << " at " << c.inside;
      EXPECT_EQ(GetCapture(), nullptr) << "the release ends the press";
    }
  }
}

TEST(DoubleClick, OpensADropDownListAndClosesItAgain) {
  ombrix::test::ControlHost host;
  HWND combo = host.add(WC_COMBOBOX, u"", CBS_DROPDOWNLIST, 100, {0, 0, 200, 100});
  for (const char16_t* text : {u"one", u"two"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  DoubleClick(combo, POINT{10, 8});
  ombrix::test::DispatchQueued();
  EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
  ombrix::user::InjectDesktopMouse(combo, WM_LBUTTONDOWN, POINT{10, 8});
  ombrix::test::DispatchQueued();
  EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) << "the press after a double click opens it";
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

}  // namespace
