// A double click in a text box, as the desktop delivers it (press, release, press, release),
// selects the word under the mouse, or the blanks there.
#include <gtest/gtest.h>

#include <utility>

#include "platform/base/text_conversion.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/rich_edit.h"
#include "platform/user/focus.h"
#include "platform/user/input.h"
#include "platform/user/window.h"
#include "tests/platform/controls/control_host.h"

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

// Reads this thread's queue until it is empty.
void DispatchQueued() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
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
      for (int press = 0; press < 2; ++press) {
        ombrix::user::InjectDesktopMouse(box, WM_LBUTTONDOWN, point);
        ombrix::user::InjectDesktopMouse(box, WM_LBUTTONUP, point);
      }
      DispatchQueued();
      EXPECT_EQ(Selection(box), c.word) << ombrix::WideToUtf8(boxClass) << " at " << c.inside;
      EXPECT_EQ(GetCapture(), nullptr) << "the release ends the press";
    }
  }
}

}  // namespace
